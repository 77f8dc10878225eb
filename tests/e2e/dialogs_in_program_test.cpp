// The dialogs inside the real program: the data path on the emulated USB device, the
// data-transfer dialog from the main window, and the measurement parameters changing the
// displayed speed at once.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <cmath>

#include "analysis/analysis_params.h"
#include "components/axis.h"
#include "components/controls.h"
#include "components/navigating_diagram.h"
#include "components/navigator.h"
#include "program_fixture.h"
#include "run/transfer_control.h"
#include "windows/common/logo.h"
#include "windows/dialog_test_support.h"
#include "windows/dialogs/about_box.h"
#include "windows/dialogs/about_branding.h"
#include "windows/dialogs/doppler_params.h"
#include "windows/dialogs/measurement_params.h"
#include "windows/dialogs/ports_dialog.h"

namespace orv::test {
namespace {

class DialogsInProgram : public ProgramTest {
 protected:
  StartupOptions dialog_options() {
    StartupOptions o = options();
    o.usb_backend = "emulator";
    o.with_dialogs = true;
    return o;
  }
};

// Whether the axis' ticks lie on round numbers: a step of 1, 2, 2.5 or 5 times a power of ten
// with the lower bound on its grid.
testing::AssertionResult round_ticks(const Axis& a) {
  const double step = (a.maximum() - a.minimum()) / (a.tick_count() + 1);
  const double mantissa = step / std::pow(10.0, std::floor(std::log10(step) + 1e-12));
  const double grid = a.minimum() / step;
  bool nice = std::abs(grid - std::round(grid)) < 1e-9 * (1 + std::abs(grid));
  bool known = false;
  for (double m : {1.0, 2.0, 2.5, 5.0}) known = known || std::abs(mantissa - m) < 1e-9;
  if (nice && known) return testing::AssertionSuccess();
  return testing::AssertionFailure() << a.minimum() << " .. " << a.maximum() << " with "
                                     << a.tick_count() << " inner ticks: step " << step;
}

// The spectrum's axes, set from the band of the Doppler dialog (F = 5000 Hz), after the
// autoscale button and after a measurement, tick on round numbers.
TEST_F(DialogsInProgram, SpectrumTicksLieOnRoundNumbers) {
  start(dialog_options());
  auto* doppler = def->doppler_params_dialog();
  ASSERT_NE(doppler, nullptr);
  doppler->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(doppler));
  type_value(doppler->noise_start_edit, "5000");
  doppler->close();
  NavigatingDiagram& plot = *main->widgets().spectrum_plot;
  const Axis& x = plot.x_axis();
  const Axis& y = plot.y_axis();
  ASSERT_TRUE(run_measurement([&] {
    if (st().runs < 5) return false;
    main->widgets().start_button->click();
    return true;
  }));
  plot.draw_now();
  EXPECT_EQ(x.maximum(), 5000);
  EXPECT_TRUE(round_ticks(x));
  EXPECT_TRUE(round_ticks(y));
  for (const int32_t button : {nav_zoom_in, nav_autoscale}) {
    QTest::mouseClick(plot.navx().button(button), Qt::LeftButton);
    plot.draw_now();
    EXPECT_TRUE(round_ticks(x)) << "after button " << button;
  }
  EXPECT_EQ(x.maximum(), 5000);
}

TEST_F(DialogsInProgram, EmulatedDeviceIsFoundAndTheDataTransferDialogOpensFromTheMenu) {
  start(dialog_options());
  EXPECT_FALSE(st().simulation);
  EXPECT_TRUE(notifier.boxes.empty());  // no "switched to simulation" warning
  auto* ports = def->ports_dialog();
  ASSERT_NE(ports, nullptr);
  EXPECT_EQ(ports->message_label->text(), QStringLiteral("OK, data connection checked"));

  bool was_open = false;
  QTimer::singleShot(0, ports, [&] {
    was_open = ports->isVisible();
    ports->close_button->click();
  });
  main->widgets().data_transfer_action->trigger();  // modal; returns when closed
  EXPECT_TRUE(was_open);
  EXPECT_FALSE(ports->isVisible());
  EXPECT_EQ(main->widgets().data_transfer_field->value_text(), QStringLiteral("USB"));
}

TEST_F(DialogsInProgram, SoundSpeedChangesTheSpeedShownInTheMainWindow) {
  start(dialog_options());
  auto* measurement_dialog = def->measurement_params_dialog();
  ASSERT_NE(measurement_dialog, nullptr);
  main->widgets().measurement_params_button->click();
  EXPECT_TRUE(measurement_dialog->isVisible());
  st().win_fmean.median = 1000;
  type_value(measurement_dialog->incident_angle_edit, "30");
  const QString before = main->widgets().speed_field->value_text();
  type_value(measurement_dialog->acrylic_speed_edit, "2500");
  EXPECT_NE(main->widgets().speed_field->value_text(), before);
  EXPECT_EQ(main->widgets().angle_field->value_text(), QStringLiteral("30.0"));
  main->widgets().measurement_params_button->click();
  EXPECT_FALSE(measurement_dialog->isVisible());
}

TEST_F(DialogsInProgram, ExpertFmaxOptionsOfTheDopplerDialogReachTheMeasurement) {
  start(dialog_options());
  main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main));
  QTest::keyClick(main, Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
  ASSERT_TRUE(st().expert_mode);
  QTest::mouseClick(main->widgets().doppler_params_button, Qt::LeftButton);
  auto* doppler_dialog = def->doppler_params_dialog();
  ASSERT_NE(doppler_dialog, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(doppler_dialog));
  ASSERT_TRUE(doppler_dialog->fmax_method_choice->isVisible());
  ASSERT_TRUE(doppler_dialog->fine_trace_check->isVisible());
  QRadioButton* edge = doppler_dialog->fmax_method_choice->button(1);
  QTest::mouseClick(edge, Qt::LeftButton, {}, QPoint(8, edge->height() / 2));
  QTest::mouseClick(doppler_dialog->fine_trace_check, Qt::LeftButton, {},
                    QPoint(8, doppler_dialog->fine_trace_check->height() / 2));
  EXPECT_EQ(def->params().fmax_method, 1);
  EXPECT_TRUE(def->params().fine_trace);
  // The measurement evaluates with them: the bundled recording's f-max stays in its range.
  ASSERT_TRUE(run_measurement([&] {
    if (st().runs < 4) return false;
    main->widgets().start_button->click();
    return true;
  }));
  EXPECT_GT(st().win_fmax.median, 500);
  EXPECT_LT(st().win_fmax.median, 2700);
  EXPECT_EQ(st().runs_lost, 0);
}

TEST_F(DialogsInProgram, SampleRateMenuMeasuresOnTheEmulatedDevice) {
  start(dialog_options());
  main->widgets().sample_rate_action->trigger();
  ASSERT_FALSE(notifier.boxes.empty());
  EXPECT_EQ(notifier.boxes.back().text, "sample rate = 25000Hz");
  EXPECT_TRUE(notifier.questions.empty());  // the measured rate is the one in use
}

TEST_F(DialogsInProgram, WithoutTheDialogsTheDeviceLinkAnswersTheMainWindowAlone) {
  StartupOptions o = dialog_options();
  o.with_dialogs = false;
  start(o);
  EXPECT_EQ(def->ports_dialog(), nullptr);
  EXPECT_EQ(def->doppler_params_dialog(), nullptr);
  EXPECT_EQ(def->measurement_params_dialog(), nullptr);
  main->widgets().sample_rate_action->trigger();
  ASSERT_FALSE(notifier.boxes.empty());
  EXPECT_EQ(notifier.boxes.back().text, "sample rate = 25000Hz");
  // The dialog commands do nothing (and nothing modal blocks here).
  main->widgets().data_transfer_action->trigger();
  main->widgets().measurement_params_button->click();
  main->widgets().doppler_params_button->click();
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(DialogsInProgram, AboutBoxDoubleClickShowsTheExpertMenu) {
  start(dialog_options());
  // The main window shows the logo of the program's brand (2), drawn as the about box draws it.
  QImage logo = main->widgets().logo_picture->grab().toImage();
  QImage expected(logo.size(), QImage::Format_ARGB32_Premultiplied);
  expected.fill(main->widgets().logo_picture->palette().color(QPalette::Window));
  {
    QPainter p(&expected);
    paint_brand_logo(p, QRectF(expected.rect()).adjusted(2, 2, -2, -2), 2);
  }
  main->grab().save(QStringLiteral(ORVANTA_E2E_ARTIFACTS "/main-with-brand-logo.png"));
  EXPECT_EQ(logo.convertToFormat(QImage::Format_RGB32),
            expected.convertToFormat(QImage::Format_RGB32));

  EXPECT_FALSE(main->widgets().expert_menu->menuAction()->isVisible());
  QTimer::singleShot(0, main, [] {
    AboutBox* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* b = qobject_cast<AboutBox*>(w); b && b->isVisible()) box = b;
    ASSERT_NE(box, nullptr);
    QTest::mouseDClick(box->file_version_label, Qt::LeftButton);
  });
  main->widgets().about_action->trigger();
  EXPECT_TRUE(st().expert_mode);
  EXPECT_TRUE(main->widgets().expert_menu->menuAction()->isVisible());
  destroy_about_box();
}

}  // namespace
}  // namespace orv::test
