// The message window: its lines, size and progress arithmetic, and the window driven through
// message objects.
#include <gtest/gtest.h>
#include <QFontInfo>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>

#include "shell/clock.h"
#include "windows/message_text.h"
#include "windows/message_window.h"

namespace orv {
namespace {

TEST(MessageLines, EmptyFirstLineThenOnePiecePerCarriageReturnOrHash) {
  MessageLines m = message_lines("Searching USB device\rplease wait");
  ASSERT_EQ(m.lines.size(), 3u);
  EXPECT_EQ(m.lines[0], "");
  EXPECT_EQ(m.lines[1], "Searching USB device");
  EXPECT_EQ(m.lines[2], "please wait");
  EXPECT_EQ(m.longest, 20);
  m = message_lines("a#b\r\rc\r");
  EXPECT_EQ(m.lines, (std::vector<std::string>{"", "a", "b", "", "c"}));
  m = message_lines("");
  EXPECT_EQ(m.lines, (std::vector<std::string>{""}));
  EXPECT_EQ(m.longest, 0);
  EXPECT_EQ(message_lines("Größe").longest, 5) << "characters, not bytes";
}

TEST(MessageSize, HeightFromLinesAndWidthFromTheLongestPiece) {
  EXPECT_EQ(memo_height(3, 13), 65);
  EXPECT_EQ(memo_height(3, -13), 65);
  EXPECT_EQ(memo_width(10, 20), 300);
  EXPECT_EQ(memo_width(-8, 0), 80);
}

TEST(Progress, PositionAndPercentRoundHalvesToEven) {
  EXPECT_EQ(progress_position(100, 95), 950);
  EXPECT_EQ(progress_percent_text(950), "95 % ");
  EXPECT_EQ(progress_position(3, 1), 333);
  EXPECT_EQ(progress_position(2000, 1), 0);  // 0.5
  EXPECT_EQ(progress_position(2000, 3), 2);  // 1.5
  EXPECT_EQ(progress_percent_text(945), "94 % ");
  EXPECT_EQ(progress_percent_text(955), "96 % ");
  EXPECT_EQ(progress_percent_text(0), "0 % ");
}

class MessageWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_locale = QLocale();
    QLocale::setDefault(QLocale::c());
    create_message_window();
  }
  void TearDown() override {
    destroy_message_window();
    QLocale::setDefault(saved_locale);
  }
  QLocale saved_locale;
  FakeClock clock;
  ScopedClock scoped{clock};
};

TEST_F(MessageWindowTest, ShowsCaptionLinesAndSizesTheMemo) {
  Tf_mymessage* f = f_mymessage();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(create_message_window(), f) << "one window for the process";
  EXPECT_EQ(f->objectName(), "f_mymessage");
  EXPECT_TRUE(f->windowFlags() & Qt::WindowStaysOnTopHint);
  o_mess mess;
  mess.show_message("connection", "Searching USB device\rplease wait");
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "connection");
  EXPECT_EQ(f->memo_lines(), (QStringList{"", "Searching USB device", "please wait"}));
  const QFontInfo fi(f->Memo1->font());
  EXPECT_EQ(f->Memo1->height(), memo_height(3, fi.pixelSize()));
  EXPECT_EQ(f->Memo1->width(), memo_width(fi.pointSize(), 20));
  EXPECT_FALSE(f->p_timer->isVisible());
  mess.close_message();
  EXPECT_FALSE(f->isVisible());
}

TEST_F(MessageWindowTest, ProgressBarPercentAndElapsedTime) {
  Tf_mymessage* f = f_mymessage();
  o_mess mess;
  mess.show_message("start", "loading");
  clock.advance_ms(3725'000);
  mess.show_progress(100, 95);
  EXPECT_TRUE(f->p_timer->isVisible());
  EXPECT_EQ(f->p_bar->value(), 950);
  EXPECT_EQ(f->l_proz->text(), "95 % ");
  EXPECT_TRUE(f->p_bar->isVisible());
  EXPECT_EQ(f->l_time->text(), "01:02:05");
  // Whole 0: time only.
  mess.show_progress(0, 5);
  EXPECT_FALSE(f->p_bar->isVisible());
  EXPECT_FALSE(f->l_proz->isVisible());
  EXPECT_TRUE(f->l_time->isVisible());
  // A new message restarts the clock and hides the panel.
  mess.show_message("start", "next");
  EXPECT_FALSE(f->p_timer->isVisible());
  mess.show_progress(100, 100);
  EXPECT_EQ(f->l_time->text(), "00:00:00");
  EXPECT_EQ(f->p_bar->value(), 1000);
}

TEST_F(MessageWindowTest, FixCaptionGoesToTheTopLeftCorner) {
  o_mess mess;
  mess.show_message("fix", "pinned");
  EXPECT_EQ(f_mymessage()->pos(), QPoint(0, 0));
}

TEST_F(MessageWindowTest, WithoutTheWindowEveryOperationDoesNothing) {
  destroy_message_window();
  EXPECT_EQ(f_mymessage(), nullptr);
  o_mess mess;
  mess.show_message("x", "y");
  mess.show_progress(1, 1);
  mess.close_message();
  EXPECT_EQ(f_mymessage(), nullptr);
}

}  // namespace
}  // namespace orv
