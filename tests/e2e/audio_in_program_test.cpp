// Doppler audio in the running program: a measurement sounds on the (fake) sound card and a
// pause silences it; the speaker button and Ctrl+M switch it; without an output the program
// measures as before with the speaker disabled.
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSlider>
#include <QToolButton>

#include "program_fixture.h"
#include "support/fake_pcm_sink.h"
#include "windows/common/pcm_sink.h"
#include "windows/main/audio_control.h"

namespace orv::test {
namespace {

class AudioInProgram : public ProgramTest {
 protected:
  // The sound is a real-time matter: the blocks come at their pace, silence lasts.
  void SetUp() override { use_real_time(); }
  void use_fake_sink(bool available = true) {
    set_pcm_sink_factory(
        [this, available] { return std::make_unique<FakePcmSink>(rec, available); });
  }
  void TearDown() override {
    ProgramTest::TearDown();
    set_pcm_sink_factory(nullptr);
  }
  std::shared_ptr<PcmRecord> rec = std::make_shared<PcmRecord>();
};

TEST_F(AudioInProgram, MeasurementSoundsAndPauseSilencesIt) {
  use_fake_sink();
  start();
  ASSERT_TRUE(main->widgets().audio_panel->speaker()->isEnabled());
  size_t at_pause = 0;
  ASSERT_TRUE(run_measurement([&] {
    play(*rec, st().blocktime_ms);
    if (st().runs < 6) return false;
    QTest::mouseClick(main->widgets().pause_button, Qt::LeftButton);  // pause
    return true;
  }));
  ASSERT_TRUE(st().paused);
  EXPECT_GT(rec->written.size(), 2u * 48 * 300);  // some 500 ms of sound so far
  EXPECT_LE(rec->max_queued, 48 * 4 * 250);
  at_pause = rec->written.size();
  EXPECT_LT(std::abs(rec->written.back()), 300);  // faded out
  QTest::qWait(300);
  EXPECT_EQ(rec->written.size(), at_pause) << "sound while paused";

  // Muted with the speaker button: the measurement goes on without sound; Ctrl+M brings it back.
  QTest::mouseClick(main->widgets().audio_panel->speaker(), Qt::LeftButton);
  EXPECT_FALSE(main->widgets().audio_panel->on());
  EXPECT_FALSE(main->widgets().audio_action->isChecked());
  const int runs_at_pause = st().runs;
  ASSERT_TRUE(run_measurement(
      [&] {
        if (st().runs < runs_at_pause + 3) return false;
        QTest::mouseClick(main->widgets().pause_button, Qt::LeftButton);
        return true;
      },
      main->widgets().pause_button));
  EXPECT_EQ(rec->written.size(), at_pause) << "sound while muted";
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main));
  QTest::keyClick(main, Qt::Key_M, Qt::ControlModifier);
  EXPECT_TRUE(main->widgets().audio_panel->on());
  ASSERT_TRUE(run_measurement(
      [&] {
        play(*rec, st().blocktime_ms);
        if (st().runs < runs_at_pause + 6) return false;
        QTest::mouseClick(main->widgets().start_button, Qt::LeftButton);  // stop
        return true;
      },
      main->widgets().pause_button));
  EXPECT_GT(rec->written.size(), at_pause);
}

// The speaker's tooltip tells the state the sound is in, after a click as after Ctrl+M.
TEST_F(AudioInProgram, SpeakerTooltipSaysWhetherTheSoundIsOn) {
  use_fake_sink();
  start();
  QToolButton* speaker = main->widgets().audio_panel->speaker();
  EXPECT_EQ(speaker->toolTip(), "Doppler audio is on (Ctrl+M switches it off)");
  const struct {
    bool by_key;
    bool on;
    const char* tip;
  } steps[] = {{false, false, "Doppler audio is off (Ctrl+M switches it on)"},
               {false, true, "Doppler audio is on (Ctrl+M switches it off)"},
               {true, false, "Doppler audio is off (Ctrl+M switches it on)"},
               {true, true, "Doppler audio is on (Ctrl+M switches it off)"}};
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main));
  for (const auto& step : steps) {
    if (step.by_key)
      QTest::keyClick(main, Qt::Key_M, Qt::ControlModifier);
    else
      QTest::mouseClick(speaker, Qt::LeftButton);
    EXPECT_EQ(main->widgets().audio_panel->on(), step.on);
    EXPECT_EQ(main->widgets().audio_action->isChecked(), step.on);
    EXPECT_EQ(speaker->toolTip(), step.tip);
  }
}

TEST_F(AudioInProgram, SpeakerStateIsKeptForTheNextStart) {
  use_fake_sink();
  start();
  QTest::mouseClick(main->widgets().audio_panel->speaker(), Qt::LeftButton);
  main->widgets().audio_panel->volume()->setValue(35);
  finish();
  start();
  EXPECT_FALSE(main->widgets().audio_panel->on());
  EXPECT_EQ(main->widgets().audio_panel->volume()->value(), 35);
}

TEST_F(AudioInProgram, WithoutAnOutputTheProgramMeasuresAndTheSpeakerSaysWhy) {
  if (!QMediaDevices::audioOutputs().isEmpty()) use_fake_sink(false);  // this machine has sound
  start();
  EXPECT_FALSE(main->widgets().audio_panel->speaker()->isEnabled());
  EXPECT_FALSE(main->widgets().audio_action->isEnabled());
  EXPECT_FALSE(main->widgets().audio_action->isChecked()) << "no sound comes: nothing ticked";
  EXPECT_FALSE(main->widgets().audio_panel->volume()->isEnabled());
  EXPECT_TRUE(
      main->widgets().audio_panel->speaker()->toolTip().startsWith("Doppler audio unavailable"));
  EXPECT_TRUE(
      main->widgets().audio_panel->volume()->toolTip().startsWith("Doppler audio unavailable"));
  ASSERT_TRUE(run_measurement([&] {
    if (st().runs < 3) return false;
    QTest::mouseClick(main->widgets().start_button, Qt::LeftButton);
    return true;
  }));
  EXPECT_FALSE(main->widgets().fmax_field->value_text().isEmpty());
  EXPECT_EQ(notifier.boxes.size(), 1u);  // only the start-up's "switched to simulation"
}

}  // namespace
}  // namespace orv::test
