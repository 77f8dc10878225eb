// Recording on a disk that fills up while measuring: the expert switches "rawsave" on with a
// click, the raw file reaches the end of the room, the program says so once, switches
// "rawsave" off and goes on measuring; the raw file keeps its whole blocks.
#include <QTest>

#include <filesystem>

#include "program_fixture.h"
#include "recording/block_files.h"
#include "support/file_size_limit.h"

namespace orv::test {
namespace {

using RawsaveOnAFullDisk = ProgramTest;

TEST_F(RawsaveOnAFullDisk, TheUserIsToldOnceAndTheMeasurementGoesOnWithoutSaving) {
  start();
  ASSERT_EQ(notifier.boxes.size(), 1u);  // switched to simulation
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main));
  QTest::keyClick(main, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);  // expert mode
  ASSERT_TRUE(st().expert_mode);

  // Room for three and a half blocks.
  FileSizeLimit limit(3 * block_record_bytes + block_record_bytes / 2);
  ASSERT_TRUE(limit.ok());
  bool clicked = false;
  int runs_when_full = -1;
  ASSERT_TRUE(run_measurement([&] {
    if (!clicked) {
      QTest::mouseClick(main->widgets().raw_save_button, Qt::LeftButton);
      clicked = true;
      EXPECT_EQ(main->widgets().raw_save_button->text(), QStringLiteral("rawsave is on"));
      return false;
    }
    if (runs_when_full < 0 && notifier.boxes.size() > 1) runs_when_full = st().runs;
    if (runs_when_full < 0 ? st().runs < 40 : st().runs < runs_when_full + 5) return false;
    main->widgets().start_button->click();  // stop
    return true;
  }));
  ASSERT_EQ(notifier.boxes.size(), 2u) << "told once";
  EXPECT_EQ(notifier.boxes[1].icon, MsgIcon::warning);
  EXPECT_NE(notifier.boxes[1].text.find("rawsave is off: the measurement goes on without saving"),
            std::string::npos)
      << notifier.boxes[1].text;
  EXPECT_EQ(main->widgets().raw_save_button->text(), QStringLiteral("rawsave is off"));
  EXPECT_FALSE(st().rawsave_on);
  EXPECT_GE(st().runs, runs_when_full + 5) << "the measurement went on";
  EXPECT_EQ(st().runs_lost, 0);
  const std::string raw = dir.file("lastmess.datraw");
  EXPECT_EQ(std::filesystem::file_size(raw), 3u * block_record_bytes);
}

}  // namespace
}  // namespace orv::test
