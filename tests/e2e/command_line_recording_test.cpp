// `orvanta RECORDING`: the recording named on the command line is opened and played as soon as
// the main window shows, named in the data-transfer field and in the window's title.
#include "program_fixture.h"
#include "recording/block_files.h"

namespace orv::test {
namespace {

TEST_F(ProgramTest, RecordingOnTheCommandLineIsOpenedAndPlayed) {
  const std::string all = slurp(program_folder() + "/simul.floraw");
  const std::string file = dir.file("lesson two.floraw");
  spit(file, all.substr(0, 12 * block_record_bytes));

  StartupOptions o = options();
  o.recording = file;
  reset_settings();
  def = std::make_unique<Startup>(o);
  ASSERT_TRUE(def->created());
  ASSERT_TRUE(def->check_system());
  main = def->main_window();
  // The replay runs nested in the event loop: each pass records what the user sees, the third
  // stops it with the start button, as a user would.
  int passes = 0;
  QString field, title;
  main->on_events = [&] {
    if (!st().running) return;
    field = main->widgets().data_transfer_field->value1_text();
    title = main->windowTitle();
    if (++passes == 3) QTest::mouseClick(main->widgets().start_button, Qt::LeftButton);
  };
  def->show_main();
  ASSERT_TRUE(wait_for([&] { return passes >= 3 && !st().running; }));
  main->on_events = nullptr;
  EXPECT_EQ(field, "lesson two.floraw");
  EXPECT_TRUE(title.endsWith("lesson two.floraw")) << title.toStdString();
  EXPECT_EQ(settings().simulation_path, file);
  EXPECT_TRUE(st().simulation);
}

}  // namespace
}  // namespace orv::test
