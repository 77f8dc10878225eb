// TFautoform through a real settings file: the round trip of every control kind, the keys it
// writes, the pull-back of off-screen positions, missing and unreadable keys, the window state.
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "components/autoform.h"
#include "components/collapse_panel.h"
#include "components/diax.h"
#include "components/valuewins.h"
#include "shell/inifile.h"
#include "shell/settings.h"
#include "support/temp_dir.h"
#include "widget_test_support.h"

namespace orv {
namespace {

// A form with one control of each kind, one of them in a frame and one in a collapse panel.
class SampleForm : public TFautoform {
 public:
  SampleForm() : TFautoform(nullptr, "f_sample") {
    resize(300, 200);
    ev = new Tev(this, "ev_speed");
    ev->set_valmin(0);
    ev->set_valmax(1000);
    ev->set_value(5);
    evp = new Tevp(this, "evp_range");
    evp->set_valmax(1000);
    sv = new Tsv(this, "sv_flow");
    sv->set_l0_text("flow");
    cb = new Tcb(this, "cb_norm", "norm");
    rg = new Trg(this, "rg_tube", "tube");
    rg->set_items({"a", "b", "c"});
    rg->set_itemindex(0);
    cobo = new Tcobo(this, "cobo_mode");
    cobo->addItems({"x", "y", "z"});
    bp = new Tbp(this, "bp_toggle");
    cp = new Tcp(this, "cp_group", "group");
    cp->set_collapsspeed(0);
    cp->resize(200, 120);
    cb_in_panel = new Tcb(cp->content(), "cb_inpanel", "inside");
    frame = new Tframe(this, "fr_ports");
    ev_in_frame = new Tev(frame, "ev_port");
    ev_in_frame->set_valmax(1000);
    dia = new TDiax(frame);
    dia->setObjectName("pia_fft");
    connect(cp, &Tcp::Oncollapse, this, [this] { ++collapse_events; });
    finish_construction();
  }
  Tev* ev;
  Tevp* evp;
  Tsv* sv;
  Tcb* cb;
  Trg* rg;
  Tcobo* cobo;
  Tbp* bp;
  Tcp* cp;
  Tcb* cb_in_panel;
  Tframe* frame;
  Tev* ev_in_frame;
  TDiax* dia;
  int collapse_events = 0;
};

class AutoformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ini_path = dir.file("orvanta.nwi");
    use_settings_file(ini_path);
    set_screen_source([] { return ScreenInfo{1920, 1080, 1}; });
  }
  void TearDown() override {
    set_screen_source({});
    reset_settings();
  }
  // Writes keys into the settings the forms read (the file is read once, at the first access).
  void write_keys(const std::vector<std::pair<std::string, std::string>>& keys,
                  const std::string& section = "f_sample") {
    TNwmeminifile& ini = open_settings();
    for (const auto& [k, v] : keys) ini.WriteString(section, k, v);
    close_settings();
  }
  test::TempDir dir;
  std::string ini_path;
  test::ScopedLocale locale{test::point_locale()};
};

TEST_F(AutoformTest, EveryControlGeometryAndMaximisedStateComeBack) {
  {
    auto f = std::make_unique<SampleForm>();
    f->move(120, 80);
    f->resize(420, 310);
    f->ev->set_value(42.5);
    f->evp->setvalue(1, 3.25);
    f->evp->setvalue(2, 4.75);
    f->sv->set_l1_text("12,3");
    f->sv->set_l2_text("second");
    f->sv->set_l1_color(QColor(1, 2, 3));
    f->sv->set_font_color(QColor(10, 20, 30));
    f->sv->set_color(QColor(40, 50, 60));
    f->cb->setChecked(true);
    f->rg->set_itemindex(2);
    f->cobo->set_itemindex(1);
    f->cobo->set_itemindex(2);
    f->bp->set_color(QColor(200, 100, 50));
    f->bp->set_font_color(QColor(5, 6, 7));
    f->cp->collapse();
    f->cb_in_panel->setChecked(true);
    f->ev_in_frame->set_value(378);
    f->dia->set_interval(250);
    f->set_window_state(Qt::WindowMaximized);
  }
  // The keys and their types as written (the program writes the file at exit).
  flush_settings();
  {
    TNwmeminifile ini(ini_path);
    const std::string s = "f_sample";
    EXPECT_EQ(ini.ReadInteger(s, "top", -1), 80);
    EXPECT_EQ(ini.ReadInteger(s, "left", -1), 120);
    EXPECT_EQ(ini.ReadInteger(s, "height", -1), 310);
    EXPECT_EQ(ini.ReadInteger(s, "width", -1), 420);
    EXPECT_EQ(ini.ReadInteger(s, "windowstate", -1), 2);
    EXPECT_EQ(ini.ReadString(s, "ev_speed", ""), "42.5");
    EXPECT_EQ(ini.ReadString(s, "evp_range_1", ""), "3.25");
    EXPECT_EQ(ini.ReadString(s, "evp_range_2", ""), "4.75");
    EXPECT_EQ(ini.ReadString(s, "evp_range_checked", ""), "0");
    for (const char* k :
         {"sv_flow_col", "sv_flow_col0", "sv_flow_col1", "sv_flow_col2", "sv_flow_fcol",
          "sv_flow_txt0", "sv_flow_txt1", "sv_flow_txt2", "cb_norm_checked", "rg_tube",
          "cobo_mode_itemindex", "cobo_mode_lastitemindex", "bp_toggle_color",
          "bp_toggle_fontcolor", "bp_toggle_checked", "cp_group_collapsed", "cb_inpanel_checked"})
      EXPECT_TRUE(ini.ValueExists(s, k)) << k;
    EXPECT_EQ(ini.ReadInteger(s, "sv_flow_col1", -1), 1 | 2 << 8 | 3 << 16) << "0x00BBGGRR";
    EXPECT_EQ(ini.ReadString(s, "sv_flow_txt1", ""), "12,3");
    EXPECT_EQ(ini.ReadString(s, "cp_group_collapsed", ""), "1");
    EXPECT_EQ(ini.ReadInteger(s, "rg_tube", -9), 2);
    // The frame's control lives in the frame's section; the pair's own edits are not stored.
    EXPECT_EQ(ini.ReadString("fr_ports", "ev_port", ""), "378");
    EXPECT_FALSE(ini.ValueExists(s, "ev_port"));
    EXPECT_EQ(ini.ReadInteger("fr_ports", "pia_fft_interval", -1), 250) << "diagrams store too";
    EXPECT_FALSE(ini.ValueExists(s, "ev1"));
    EXPECT_FALSE(ini.ValueExists(s, "ev2"));
  }
  SampleForm g;
  EXPECT_EQ(g.stored_geometry(), QRect(120, 80, 420, 310));
  EXPECT_EQ(g.window_state, Qt::WindowMaximized);
  EXPECT_TRUE(g.windowState() & Qt::WindowMaximized);
  EXPECT_DOUBLE_EQ(g.ev->value(), 42.5);
  EXPECT_DOUBLE_EQ(g.evp->val1(), 3.25);
  EXPECT_DOUBLE_EQ(g.evp->val2(), 4.75);
  EXPECT_FALSE(g.evp->cb_checked());
  EXPECT_EQ(g.sv->l1_text(), "12,3");
  EXPECT_EQ(g.sv->l2_text(), "second");
  EXPECT_EQ(g.sv->l0_text(), "flow");
  EXPECT_EQ(g.sv->l1_color(), QColor(1, 2, 3));
  EXPECT_EQ(g.sv->font_color(), QColor(10, 20, 30));
  EXPECT_EQ(g.sv->color(), QColor(40, 50, 60));
  EXPECT_TRUE(g.cb->isChecked());
  EXPECT_EQ(g.rg->itemindex(), 2);
  EXPECT_EQ(g.cobo->itemindex(), 2);
  EXPECT_EQ(g.cobo->lastitemindex(), 1);
  EXPECT_EQ(g.bp->color(), QColor(200, 100, 50));
  EXPECT_EQ(g.bp->font_color(), QColor(5, 6, 7));
  EXPECT_TRUE(g.cp->Collapsed());
  EXPECT_EQ(g.cp->open_height(), 120);
  EXPECT_EQ(g.collapse_events, 2) << "two header clicks after loading the panel";
  EXPECT_TRUE(g.cb_in_panel->isChecked());
  EXPECT_DOUBLE_EQ(g.ev_in_frame->value(), 378);
  EXPECT_EQ(g.dia->interval(), 250);
}

TEST_F(AutoformTest, OffScreenPositionsArePulledBackTo10) {
  write_keys({{"left", "5000"}, {"top", "50"}});
  {
    SampleForm f;
    EXPECT_EQ(f.x(), 10);
    EXPECT_EQ(f.y(), 50);
  }
  write_keys({{"left", "1900"}, {"top", "1060"}});
  {
    SampleForm f;
    EXPECT_EQ(f.x(), 10) << "1900 >= 1920 - 20";
    EXPECT_EQ(f.y(), 10) << "1060 >= 1080 - 20";
  }
  write_keys({{"left", "1899"}, {"top", "1059"}});
  set_screen_source([] { return ScreenInfo{2560, 1440, 2}; });
  SampleForm f;
  EXPECT_EQ(f.x(), 1899);
  EXPECT_EQ(f.y(), 1059);
}

TEST_F(AutoformTest, StoredSizeIsFittedIntoTheAvailableArea) {
  // A screen with a 30-pixel panel at the top; a size no screen has.
  set_screen_source([] { return ScreenInfo{1280, 800, 1, {0, 30, 1280, 770}}; });
  write_keys({{"left", "0"}, {"top", "0"}, {"width", "100000"}, {"height", "100000"}});
  SampleForm f;
  EXPECT_EQ(f.geometry(), QRect(0, 30, 1280, 770));
  write_keys({{"left", "1100"}, {"top", "700"}, {"width", "400"}, {"height", "300"}});
  SampleForm g;
  EXPECT_EQ(g.geometry(), QRect(880, 500, 400, 300)) << "moved inside, size kept";
}

TEST_F(AutoformTest, MissingKeysKeepTheCreatedValues) {
  write_keys({{"cb_norm_checked", "1"}});
  SampleForm f;
  EXPECT_TRUE(f.cb->isChecked());
  EXPECT_EQ(f.rg->itemindex(), 0) << "no rg_tube key: the item index of creation";
  EXPECT_DOUBLE_EQ(f.ev->value(), 5);
  EXPECT_EQ(f.size(), QSize(300, 200));
  EXPECT_EQ(f.window_state, Qt::WindowNoState);
  EXPECT_FALSE(f.cp->Collapsed());
  EXPECT_EQ(f.sv->l0_text(), "flow");
}

TEST_F(AutoformTest, UnreadableValuesLeaveTheirControlAndTheRestStillLoads) {
  write_keys({{"ev_speed", "fast"},
              {"evp_range_1", "x"},
              {"evp_range_2", "9"},
              {"sv_flow_col1", "-2147483633"},
              {"rg_tube", "7"},
              {"windowstate", "5"},
              {"cb_inpanel_checked", "1"}});
  write_keys({{"ev_port", "12"}}, "fr_ports");
  SampleForm f;
  EXPECT_DOUBLE_EQ(f.ev->value(), 5);
  EXPECT_DOUBLE_EQ(f.evp->val1(), 0);
  EXPECT_DOUBLE_EQ(f.evp->val2(), 9);
  EXPECT_EQ(f.sv->l1_color(), QColor(Qt::red));
  EXPECT_EQ(f.rg->itemindex(), 0);
  EXPECT_EQ(f.window_state, Qt::WindowNoState);
  EXPECT_TRUE(f.cb_in_panel->isChecked());
  EXPECT_DOUBLE_EQ(f.ev_in_frame->value(), 12);
}

// A control with a programming fault: it throws while it loads or while it stores.
class FaultyControl : public QWidget, public AutoStored {
 public:
  FaultyControl(QWidget* parent, bool fails_storing)
      : QWidget(parent), fails_storing_(fails_storing) {
    setObjectName("faulty");
  }
  void load_store(TNwmeminifile&, bool store, const std::string&) override {
    if (store == fails_storing_) throw std::logic_error("faulty control");
  }

 private:
  bool fails_storing_;
};

class FormWithFaultyControl : public TFautoform {
 public:
  explicit FormWithFaultyControl(bool fails_storing) : TFautoform(nullptr, "f_faulty") {
    ev = new Tev(this, "ev_before");
    ev->set_valmax(100);
    new FaultyControl(this, fails_storing);
    finish_construction();
  }
  Tev* ev;
};

TEST_F(AutoformTest, OnlyUnreadableSettingsAreIgnoredAFaultyControlIsNot) {
  // Loading: the fault reaches whoever creates the form.
  EXPECT_THROW(FormWithFaultyControl(false), std::logic_error);

  // Storing happens in the destructor, which passes nothing on: the fault goes to the log,
  // naming the form; the controls walked before it are stored.
  static std::vector<std::string> logged;
  logged.clear();
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        logged.push_back(text.toStdString());
      });
  {
    FormWithFaultyControl f(true);
    f.ev->set_value(7);
  }
  qInstallMessageHandler(previous);
  const auto not_stored = [] {
    std::vector<std::string> found;
    for (const std::string& l : logged)
      if (l.find("settings not stored") != std::string::npos) found.push_back(l);
    return found;
  };
  ASSERT_EQ(not_stored().size(), 1u);
  EXPECT_EQ(not_stored()[0], "f_faulty: settings not stored: faulty control");
  EXPECT_EQ(open_settings().ReadString("f_faulty", "ev_before", ""), "7");
  close_settings();

  // A settings file that cannot be read leaves the form as created, and closing it stores
  // nothing and reports nothing.
  reset_settings();
  { std::ofstream(ini_path) << "[f_sample]\nev_speed=42\n"; }
  std::filesystem::resize_file(ini_path, max_settings_file_bytes + 1);  // sparse, refused
  use_settings_file(ini_path);
  logged.clear();
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
    logged.push_back(text.toStdString());
  });
  {
    SampleForm f;
    EXPECT_DOUBLE_EQ(f.ev->value(), 5);
  }
  qInstallMessageHandler(previous);
  EXPECT_TRUE(not_stored().empty()) << not_stored().front();
}

TEST_F(AutoformTest, MinimisingReturnsToTheLastOtherStateAndSwitchesStopStoring) {
  {
    SampleForm f;
    f.set_window_state(Qt::WindowMaximized);
    EXPECT_EQ(f.restore_state, Qt::WindowMaximized);
    f.set_window_state(Qt::WindowMinimized);
    EXPECT_EQ(f.window_state, Qt::WindowMaximized);
    EXPECT_FALSE(f.windowState() & Qt::WindowMinimized);
    f.set_window_state(Qt::WindowNoState);
    EXPECT_EQ(f.restore_state, Qt::WindowNoState);
    EXPECT_EQ(TFautoform::restore_handler(), &f);
    f.ev->set_value(77);
    f.ev->reg_write = m_anaus::aus;
    f.cb->setChecked(true);
  }
  EXPECT_EQ(TFautoform::restore_handler(), nullptr);
  write_keys({{"windowstate", "0"}});
  SampleForm g;
  EXPECT_EQ(g.window_state, Qt::WindowNoState) << "a stored minimised state comes back normal";
  EXPECT_DOUBLE_EQ(g.ev->value(), 5) << "reg_write aus: not stored";
  EXPECT_TRUE(g.cb->isChecked());
}

// A form whose handler would touch the subclass after it is gone.
class FocusedForm : public TFautoform {
 public:
  explicit FocusedForm(bool* gone, int* late_calls) : TFautoform(nullptr, "f_focus"), gone_(gone) {
    ev = new Tev(this, "ev_focus");
    other = new Tev(this, "ev_other");
    other->move(0, 40);
    connect(ev, &Tev::valuechanged, this, [this, late_calls] {
      if (*gone_) ++*late_calls;
    });
    finish_construction();
  }
  ~FocusedForm() override { *gone_ = true; }
  Tev* ev;
  Tev* other;

 private:
  bool* gone_;
};

TEST_F(AutoformTest, LeavingAnEditCommitsAndDestroyingTheFormReachesNoHandler) {
  bool gone = false;
  int late_calls = 0;
  auto* f = new FocusedForm(&gone, &late_calls);
  f->show();
  f->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(f));
  f->ev->edit()->setFocus();
  ASSERT_TRUE(f->ev->edit()->hasFocus());
  f->ev->edit()->selectAll();
  QTest::keyClicks(f->ev->edit(), "12");
  // Moving the focus commits, as leaving the edit box should.
  f->other->edit()->setFocus();
  EXPECT_DOUBLE_EQ(f->ev->value(), 12);
  f->ev->edit()->setFocus();
  delete f;
  EXPECT_TRUE(gone);
  EXPECT_EQ(late_calls, 0);
}

}  // namespace
}  // namespace orv
