#include "shell/timer.h"

#include <gtest/gtest.h>

#include "shell/clock.h"
#include "support/fakes.h"

namespace orv {
namespace {

class TimerTest : public ::testing::Test {
 protected:
  FakeClock fake;
  ScopedClock use{fake};
};

TEST_F(TimerTest, ElapsedTruncatesAndExpiresAtInterval) {
  PollTimer t;
  t.start(5);
  fake.advance_ns(1'999'900);  // 1.9999 ms
  EXPECT_EQ(t.elapsed_ms(), 1);
  EXPECT_NEAR(t.elapsed_us(), 1999.9, 1e-6);
  EXPECT_FALSE(t.expired());
  fake.advance_ns(3'000'100);
  EXPECT_TRUE(t.expired());
}

TEST_F(TimerTest, CheckRestartsFromTheMomentOfTheCheck) {
  PollTimer t;
  t.start(10);
  fake.advance_ms(9);
  EXPECT_FALSE(t.check());
  fake.advance_ms(3);  // 12 ms: expired, the next period counts from here
  EXPECT_TRUE(t.check());
  fake.advance_ms(9);
  EXPECT_FALSE(t.check());
  fake.advance_ms(1);
  EXPECT_TRUE(t.check());
}

TEST_F(TimerTest, IntervalZeroChecksTrueEveryTime) {
  PollTimer t;
  t.start(0);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(t.check());
}

TEST_F(TimerTest, CounterGoingBackwardsRestartsTheClock) {
  fake.set_ns(50'000'000);
  PollTimer t;
  t.start(100);
  fake.set_ns(20'000'000);  // before the start count
  EXPECT_EQ(t.elapsed_s(), 0.0);
  fake.advance_ms(7);
  EXPECT_EQ(t.elapsed_ms(), 7);
}

// A loop that polls its deadline without sleeping (as the links' timeouts do) ends in fake
// time when every reading moves the clock on, after as many readings as the interval holds.
TEST_F(TimerTest, ReadStepLetsAPollingLoopReachItsDeadline) {
  fake.read_step_ns = 1000;
  PollTimer t;
  t.start(2);
  int64_t polls = 0;
  while (!t.expired()) ++polls;
  EXPECT_EQ(polls, 1999);  // 1 us per reading: the 2000th reads 2 ms
  const int64_t a = fake.now_ns();
  EXPECT_EQ(fake.now_ns() - a, 1000);
  fake.read_step_ns = 0;
  EXPECT_EQ(fake.now_ns(), fake.now_ns()) << "without a step the time stands";
}

TEST_F(TimerTest, BusyDelayWaitsAtLeastTheDelayAndPumpsEvents) {
  test::FakeEventPump pump;
  const int64_t before = fake.now_ns();
  busy_delay_us(&pump, 2500.0f);
  EXPECT_GE(fake.now_ns() - before, 2'500'000);
  EXPECT_LT(fake.now_ns() - before, 2'600'000);
  EXPECT_GE(pump.calls, 2);  // sleeps in slices so that the interface stays alive

  const int64_t mid = fake.now_ns();
  busy_delay_us(nullptr, 10.0f);
  EXPECT_GE(fake.now_ns() - mid, 10'000);
}

TEST_F(TimerTest, WaitUntilExpiredEndsAtTheInterval) {
  PollTimer t;
  t.start(82);
  wait_until_expired(t);
  EXPECT_TRUE(t.expired());
  EXPECT_LT(t.elapsed_us(), 82'000 + 10);
}

// The block wait sleeps until the last 100 us and gives up its time slice only for those: the
// wait costs little CPU, and it still ends at the interval, not before and hardly after.
TEST_F(TimerTest, WaitUntilExpiredSleepsAndSpinsOnlyAtTheEnd) {
  struct CountingClock final : ClockSource {
    int64_t now = 0, yielded_ns = 0;
    int sleeps = 0;
    int64_t now_ns() override { return now; }
    void sleep_ns(int64_t ns) override {
      if (ns <= 0) {
        now += 1000;  // a yield takes about a microsecond
        yielded_ns += 1000;
      } else {
        now += ns;
        ++sleeps;
      }
    }
  } clock;
  ScopedClock use_counting{clock};
  PollTimer t;
  t.start(82);
  wait_until_expired(t);
  EXPECT_TRUE(t.expired());
  EXPECT_LT(clock.now, 82'000'000 + 2'000);
  EXPECT_LE(clock.yielded_ns, 101'000);
  EXPECT_EQ(clock.sleeps, 1);
}

TEST(SteadyTimer, RealClockMovesForward) {
  PollTimer t;
  t.start(1);
  busy_delay_us(nullptr, 1500.0f);
  EXPECT_TRUE(t.expired());
  EXPECT_GE(t.elapsed_us(), 1500.0);
}

}  // namespace
}  // namespace orv
