// The main window's construction: the menu, the button bar, the plots, the value panels and the
// status bar, and their start-up state.
#include "windows/main/main_window.h"

#include <cstdio>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "analysis/analysis_params.h"
#include "components/choice_controls.h"
#include "components/display_controls.h"
#include "components/navigating_diagram.h"
#include "components/number_edit.h"
#include "components/wrap_layout.h"
#include "run/block_evaluation.h"
#include "run/measurement_state.h"
#include "shell/languages.h"
#include "shell/settings.h"
#include "windows/common/display_colours.h"
#include "windows/common/logo.h"
#include "windows/common/main_plots.h"
#include "windows/common/pcm_sink.h"
#include "windows/common/qt_notifier.h"
#include "windows/common/quality_note.h"
#include "windows/main/audio_control.h"
#include "windows/main/audio_feed.h"
#include "windows/main/spectrum_calipers.h"
#include "windows/main/velocity_scale.h"
#include "windows/main/window_placement.h"
#include "windows/review/lab_report.h"
#include "windows/review/open_recording.h"
#include "windows/review/review_controller.h"
#include "windows/review/time_course_export.h"

namespace orv {

namespace {

constexpr int border_width = 5;
constexpr int logo_width = 100;
const int status_widths[7] = {150, 120, 100, 100, 100, 100, 50};

QColor qcolor(const Rgb& c) {
  return QColor(c.r, c.g, c.b);
}

QFrame* plain_panel(QWidget* parent, const char* name) {
  auto* p = new QFrame(parent);
  p->setObjectName(QString::fromLatin1(name));
  p->setFrameShape(QFrame::NoFrame);
  return p;
}

ValueField* value_field(QWidget* parent, const char* name, const char* caption) {
  auto* sv = new ValueField(parent, QString::fromLatin1(name));
  sv->set_side_by_side(false);
  sv->set_value2_visible(false);
  sv->set_caption_text(QString::fromUtf8(caption));
  sv->set_value_text(QString());
  sv->set_value1_alignment(Qt::AlignCenter);
  sv->set_caption_alignment(Qt::AlignCenter);
  return sv;
}

// Sizes a number edit so that its caption is shown in full next to an edit box of edit_width.
void fit_caption(NumberEdit* ev, int edit_width) {
  const int text_w = ev->label()->fontMetrics().horizontalAdvance(ev->text()) + 6;
  const int inner = text_w + edit_width;
  const int updown_w = 2 * ev->edit()->sizeHint().height();
  ev->setFixedWidth(inner + updown_w + 2 * ev->border());
  ev->set_label_percent((text_w * 100 + inner - 1) / inner);
}

}  // namespace

MainWindow::MainWindow(const MainWindowContext& ctx, QWidget* parent)
    : StoredForm(parent, QStringLiteral("fmain")),
      st_(ctx.st),
      params_(ctx.params),
      env_(ctx.env),
      notifier_(ctx.notifier),
      ready_(ctx.ready),
      run_(ctx.st, ctx.params, *this, ctx.transport, ctx.measurement_files,
           ctx.simulation_recording, ctx.env) {
  // on_created.
  setWindowTitle(QApplication::applicationName());
  setSizeGripEnabled(true);
  QFont f = font();
  f.setPixelSize(12);
  setFont(f);

  audio_feed_ = std::make_unique<DopplerAudioFeed>(make_pcm_sink());
  if (!audio_feed_->available())
    std::fprintf(stderr, "orvanta: Doppler audio off: %s\n", qPrintable(audio_feed_->why_not()));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(border_width, border_width, border_width, 0);
  layout->setSpacing(2);
  build_menu();
  // The menus hide while measuring; the bar keeps its height so the plots do not jump (and
  // need no new layout) at every start and stop.
  ui_.menu_bar->setFixedHeight(ui_.menu_bar->sizeHint().height());
  layout->setMenuBar(ui_.menu_bar);
  recording_opener_ = new RecordingOpener(
      {*this, choose_file, [this] { run_.show_state(); }, [this] { on_start_clicked(); }}, st_,
      notifier_, *ui_.file_menu, ui_.exit_action);
  time_course_export_ = new TimeCourseExporter(*this, choose_file, run_.review_ring(), notifier_,
                                               *ui_.file_menu, ui_.exit_action);
  time_course_export_->with_directions = [this] { return params_.robust_beats; };
  lab_report_ = new LabReportExporter(
      {*this, choose_file, run_.block_rows(), [this] { return reported_window(); }}, st_, params_,
      notifier_, *ui_.file_menu, ui_.exit_action);
  ui_.file_menu->insertSeparator(ui_.exit_action);
  run_.set_review_seconds(settings().review_seconds);
  build_buttons();
  layout->addWidget(ui_.button_panel);
  build_plots();
  layout->addWidget(ui_.plots_panel, 1);
  build_values();
  layout->addWidget(ui_.bottom_panel);
  ui_.status_bar = new QStatusBar(this);
  ui_.status_bar->setObjectName(QStringLiteral("StatusBar1"));
  ui_.status_bar->setSizeGripEnabled(false);
  const char* initial[7] = {"Status:", "Run Time", "runs", "freq", "akt-area", "max area", ""};
  // The widths are the least a panel gets: a longer text (this font is wider than the one the
  // widths were made for) widens its panel instead of being cut; the last panel reaches the
  // right edge.
  for (int i = 0; i < 7; ++i) {
    ui_.status_panel[i] = new QLabel(QString::fromLatin1(initial[i]), ui_.status_bar);
    ui_.status_panel[i]->setMinimumWidth(status_widths[i]);
    ui_.status_panel[i]->setFrameShape(QFrame::Panel);
    ui_.status_panel[i]->setFrameShadow(QFrame::Sunken);
    ui_.status_bar->addWidget(ui_.status_panel[i], i == 6 ? 1 : 0);
  }
  layout->addWidget(ui_.status_bar);

  break_timer_ = new QTimer(this);
  break_timer_->setInterval(100);
  connect(break_timer_, &QTimer::timeout, this, [this] { run_.break_timer_tick(); });
  clock_timer_ = new QTimer(this);
  clock_timer_->setInterval(1000);
  connect(clock_timer_, &QTimer::timeout, this, &MainWindow::on_clock_timer);

  // Ctrl+Alt+T in any window of the program: a measurement window or a dialog may be the active
  // one (modal dialogs still hold every shortcut).
  auto* expert = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T), this);
  expert->setContext(Qt::ApplicationShortcut);
  connect(expert, &QShortcut::activated, this, &MainWindow::on_expert_toggled);
  // While measuring the exit item is disabled; Ctrl+X then says why nothing happens.
  exit_while_running_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_X), this);
  exit_while_running_->setContext(Qt::ApplicationShortcut);
  exit_while_running_->setEnabled(false);
  connect(exit_while_running_, &QShortcut::activated, this, &MainWindow::refuse_close);

  plots_ = std::make_unique<MainPlots>(*ui_.raw_signal_plot, *ui_.spectrum_plot, st_, params_);
  plots_->set_decimal_separator(decimal_separator());
  ui_.spectrum_plot->after_navx_click = [this](Navigator*, int32_t button, bool&) {
    on_spectrum_nav_x_clicked(button);
  };
  review_ = new ReviewController(*this, st_, run_.review_ring(), *plots_, *ui_.raw_signal_plot,
                                 *ui_.spectrum_plot,
                                 [this] { apply_view(run_.view(), ViewPart::values); });
  layout->insertWidget(layout->indexOf(ui_.bottom_panel), review_->review_panel);
  calipers_ = new SpectrumCalipers(*ui_.spectrum_plot, *plots_);
  velocity_scale_ = new VelocityScale(this, st_, params_, *plots_, *ui_.preferences_menu);

  // No clock yet; the hints of the smoothing edit and the window-position switch.
  clock_prefix_.clear();
  ui_.clock_label->clear();
  ui_.smoothing_points_edit->setToolTip(display_text("number of smooth points\rfor black line"));
  ui_.fixed_position_check->setToolTip(
      display_text("use predefined windows positions\ror free positions"));
  // The plot area gets half the screen height before the stored state is loaded.
  const ScreenInfo screen = current_screen();
  const int channel_h = screen.height > 0 ? screen.height * 5 / 10 : 400;
  resize(std::max(900, screen.width > 0 ? screen.width * 8 / 10 : 1000), channel_h + 190);
  update_minimum_size();
  store_stacking();
  finish_construction();
  params_.smoothing_points = ui_.smoothing_points_edit->value();
  // The value fields' colours.
  ui_.fmax_field->set_value_color(qcolor(display_colours::fmax));
  for (ValueField* sv : {ui_.fmean_field, ui_.speed_field, ui_.flow_field, ui_.stdev_field})
    sv->set_value_color(qcolor(display_colours::values));
  ui_.ri_field->set_value_color(qcolor(display_colours::ri));
  // The fields without a colour of their own show their value on the window colour.
  for (ValueField* sv : {ui_.angle_field, ui_.diameter_field, ui_.fmax_fmean_field})
    sv->set_value_color(palette().color(QPalette::Button));
  st_.blocktime_ms = block_time_ms(st_.blocklen, st_.samplerate);
  ui_.logo_picture->setVisible(true);
  setWindowTitle(QApplication::applicationName());
  if (dialogs.frequency_settings_changed) dialogs.frequency_settings_changed();
}

MainWindow::~MainWindow() {
  if (st_.running)
    notifier_.message_box(MsgIcon::warning, "please, don\u00b4t exit while measuring\r");
  break_timer_->stop();
  clock_timer_->stop();
  // The form stores itself in the base destructor, and the diagrams redraw then: the plots
  // and this window are gone by that time.
  ui_.spectrum_plot->on_after_draw = nullptr;
  ui_.spectrum_plot->after_navx_click = nullptr;
  ui_.spectrum_plot->on_databox_mouse_up = nullptr;
}

void MainWindow::build_menu() {
  ui_.menu_bar = new QMenuBar(this);
  ui_.menu_bar->setObjectName(QStringLiteral("MainMenu1"));
  ui_.file_menu = ui_.menu_bar->addMenu(QStringLiteral("&file"));
  ui_.file_menu->setObjectName(QStringLiteral("m_File"));
  ui_.exit_action = ui_.file_menu->addAction(QStringLiteral("exit"));
  ui_.exit_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
  connect(ui_.exit_action, &QAction::triggered, this, &MainWindow::on_exit_clicked);

  ui_.preferences_menu = ui_.menu_bar->addMenu(QStringLiteral("preference"));
  ui_.preferences_menu->setObjectName(QStringLiteral("m_Parameters"));
  ui_.data_transfer_action = ui_.preferences_menu->addAction(QStringLiteral("data transfer"));
  ui_.data_transfer_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  connect(ui_.data_transfer_action, &QAction::triggered, this,
          &MainWindow::on_data_transfer_clicked);
  ui_.audio_action = ui_.preferences_menu->addAction(
      settings().language == 1 ? QStringLiteral("Doppler-Ton") : QStringLiteral("Doppler audio"));
  ui_.audio_action->setObjectName(QStringLiteral("m_audio"));
  ui_.audio_action->setCheckable(true);
  ui_.audio_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));

  ui_.about_action = ui_.menu_bar->addAction(QStringLiteral("&about"));
  connect(ui_.about_action, &QAction::triggered, this, &MainWindow::on_about_clicked);

  ui_.expert_menu = ui_.menu_bar->addMenu(QStringLiteral("koenner"));
  ui_.expert_menu->setObjectName(QStringLiteral("m_tests"));
  ui_.expert_off_action = ui_.expert_menu->addAction(QString::fromUtf8("K\u00f6nner aus"));
  connect(ui_.expert_off_action, &QAction::triggered, this, &MainWindow::on_expert_toggled);
  ui_.doppler_params_action = ui_.expert_menu->addAction(QStringLiteral("&paramdoppler"));
  ui_.doppler_params_action->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));
  connect(ui_.doppler_params_action, &QAction::triggered, this, &MainWindow::on_doppler_params_key);
  ui_.simulation_file_action = ui_.expert_menu->addAction(QStringLiteral("&simulselect"));
  ui_.simulation_file_action->setToolTip(QString::fromUtf8("w\u00e4hle simulationsfile"));
  ui_.simulation_file_action->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
  connect(ui_.simulation_file_action, &QAction::triggered, this,
          &MainWindow::on_simulation_file_clicked);
  ui_.sample_rate_action = ui_.expert_menu->addAction(QStringLiteral("sample r&ate"));
  ui_.sample_rate_action->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A));
  connect(ui_.sample_rate_action, &QAction::triggered, this, &MainWindow::on_sample_rate_clicked);
  ui_.save_ascii_action = ui_.expert_menu->addAction(QStringLiteral("save to ASCII"));
  ui_.save_ascii_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  connect(ui_.save_ascii_action, &QAction::triggered, this, &MainWindow::on_export_ascii_clicked);
  ui_.expert_menu->menuAction()->setVisible(false);
  // Shortcuts work while their menu is hidden (the expert menu) or closed: the window holds
  // the actions as well. They work from every window of the program, since ticking a
  // measurement window or restoring the program leaves that window the active one.
  for (QAction* a :
       {ui_.exit_action, ui_.data_transfer_action, ui_.audio_action, ui_.doppler_params_action,
        ui_.simulation_file_action, ui_.sample_rate_action, ui_.save_ascii_action}) {
    a->setShortcutContext(Qt::ApplicationShortcut);
    addAction(a);
  }
}

void MainWindow::build_buttons() {
  ui_.button_panel = plain_panel(this, "p_buttons");
  // One row where the width allows; on a narrow screen (expert mode shows the most controls)
  // the row wraps and the bar grows instead of widening the window past the screen.
  ui_.button_panel->setMinimumHeight(50);
  auto* h = new WrapLayout(ui_.button_panel);
  h->setContentsMargins(0, 2, 5, 2);
  h->setSpacing(4);
  auto button = [&](const char* name, const char* caption) {
    auto* b =
        new PushButton(ui_.button_panel, QString::fromLatin1(name), QString::fromLatin1(caption));
    b->setMinimumHeight(34);
    return b;
  };
  ui_.start_button = button("b_start", "Start");
  connect(ui_.start_button, &QPushButton::clicked, this, &MainWindow::on_start_clicked);
  h->addWidget(ui_.start_button);
  ui_.measurement_params_button = button("b_param3", "parameter");
  connect(ui_.measurement_params_button, &QPushButton::clicked, this,
          &MainWindow::on_measurement_params_clicked);
  h->addWidget(ui_.measurement_params_button);

  ui_.windows_group = new QGroupBox(QStringLiteral("windows"), ui_.button_panel);
  ui_.windows_group->setObjectName(QStringLiteral("gb_windows"));
  auto* gh = new QHBoxLayout(ui_.windows_group);
  // Four boxes close together, so the button bar still fits a 1024-pixel screen.
  gh->setContentsMargins(1, 0, 1, 0);
  gh->setSpacing(0);
  ui_.spectrogram_check =
      new CheckBox(ui_.windows_group, QStringLiteral("cb_gwb"), QStringLiteral("time course"));
  ui_.section_check =
      new CheckBox(ui_.windows_group, QStringLiteral("cb_tc"), QStringLiteral("10s section"));
  ui_.pulse_check =
      new CheckBox(ui_.windows_group, QStringLiteral("cb_pulse"), QStringLiteral("pulse"));
  ui_.series_check =
      new CheckBox(ui_.windows_group, QStringLiteral("cb_series"), QStringLiteral("series"));
  for (CheckBox* cb :
       {ui_.spectrogram_check, ui_.section_check, ui_.pulse_check, ui_.series_check}) {
    cb->setStyleSheet(QStringLiteral("QCheckBox { spacing: 2px; margin-right: 4px; }"));
    gh->addWidget(cb);
    connect(cb, &QCheckBox::clicked, this, &MainWindow::on_window_check_clicked);
    cb->hide();  // shown with its window (add_measurement_window)
  }
  ui_.windows_group->hide();
  h->addWidget(ui_.windows_group);

  ui_.fixed_position_check =
      new CheckBox(ui_.button_panel, QStringLiteral("cb_wposition"), QStringLiteral("fixed"));
  ui_.fixed_position_check->setChecked(true);
  connect(ui_.fixed_position_check, &QCheckBox::clicked, this,
          &MainWindow::on_fixed_position_clicked);
  h->addWidget(ui_.fixed_position_check);
  ui_.export_jpg_button = button("b_jpg", "Export JPG");
  connect(ui_.export_jpg_button, &QPushButton::clicked, this, &MainWindow::on_export_jpg_clicked);
  h->addWidget(ui_.export_jpg_button);
  ui_.export_ascii_button = button("b_ascii", "Export ASCII");
  connect(ui_.export_ascii_button, &QPushButton::clicked, this,
          &MainWindow::on_export_ascii_clicked);
  h->addWidget(ui_.export_ascii_button);
  ui_.doppler_params_button = button("b_paramdoppler", "doppler parameter");
  connect(ui_.doppler_params_button, &QPushButton::clicked, this,
          &MainWindow::on_doppler_params_clicked);
  h->addWidget(ui_.doppler_params_button);
  ui_.fmean_manual_edit = new NumberEdit(ui_.button_panel, QStringLiteral("ev_fmeanmanual"));
  ui_.fmean_manual_edit->set_text(QStringLiteral("fmean manual"));
  ui_.fmean_manual_edit->set_min_value(0);
  ui_.fmean_manual_edit->set_max_value(5000);
  ui_.fmean_manual_edit->set_increment(1);
  ui_.fmean_manual_edit->set_digits(0);
  fit_caption(ui_.fmean_manual_edit, 70);
  ui_.fmean_manual_edit->hide();
  connect(ui_.fmean_manual_edit, &NumberEdit::value_changed, this,
          &MainWindow::on_fmean_manual_changed);
  h->addWidget(ui_.fmean_manual_edit);
  ui_.audio_panel = new AudioControl(ui_.button_panel, *audio_feed_, settings().language);
  h->addWidget(ui_.audio_panel);
  // The menu item and the speaker button are one switch.
  ui_.audio_action->setEnabled(audio_feed_->available());
  // Without an output the item is greyed and not ticked: no sound comes.
  ui_.audio_action->setChecked(ui_.audio_panel->sounding());
  connect(ui_.audio_action, &QAction::triggered, ui_.audio_panel, &AudioControl::set_on);
  connect(ui_.audio_panel, &AudioControl::toggled, ui_.audio_action,
          [this] { ui_.audio_action->setChecked(ui_.audio_panel->sounding()); });

  ui_.data_transfer_field = new ValueField(ui_.button_panel, QStringLiteral("sv_datatransfer"));
  ui_.data_transfer_field->set_side_by_side(false);
  ui_.data_transfer_field->set_value2_visible(false);
  ui_.data_transfer_field->set_value1_color(palette().color(QPalette::Button));
  ui_.data_transfer_field->setMinimumSize(110, 40);  // its two lines as high as the buttons
  connect(ui_.data_transfer_field, &ValueField::clicked, this,
          [this](ValueField*) { on_data_transfer_clicked(); });
  ui_.pause_button = button("b_break", "Pause");
  ui_.pause_button->setToolTip(QStringLiteral("break "));
  connect(ui_.pause_button, &QPushButton::clicked, this, &MainWindow::on_pause_clicked);
  ui_.exit_button = button("b_exit", "exit");
  connect(ui_.exit_button, &QPushButton::clicked, this, &MainWindow::on_exit_clicked);
  ui_.raw_save_button = button("b_rawsave", "rawsave");
  {
    QPalette pal = ui_.raw_save_button->palette();
    pal.setColor(QPalette::ButtonText, Qt::red);
    ui_.raw_save_button->setPalette(pal);
  }
  connect(ui_.raw_save_button, &QPushButton::clicked, this, &MainWindow::on_raw_save_clicked);
  // Right-aligned from the right edge: rawsave, exit, pause, data transfer.
  h->begin_trailing();
  h->addWidget(ui_.data_transfer_field);
  h->addWidget(ui_.pause_button);
  h->addWidget(ui_.exit_button);
  h->addWidget(ui_.raw_save_button);
}

void MainWindow::build_plots() {
  ui_.plots_panel = plain_panel(this, "p_channel");
  ui_.raw_signal_plot = new NavigatingDiagram(ui_.plots_panel);
  ui_.raw_signal_plot->setObjectName(QStringLiteral("pia_org"));
  setup_raw_plot(*ui_.raw_signal_plot);
  ui_.spectrum_plot = new NavigatingDiagram(ui_.plots_panel);
  ui_.spectrum_plot->setObjectName(QStringLiteral("pia_fft"));
  setup_spectrum_plot(*ui_.spectrum_plot);
  ui_.smoothing_points_edit = new NumberEdit(ui_.spectrum_plot, QStringLiteral("ev_fftglattpkte"));
  ui_.smoothing_points_edit->set_text(QStringLiteral("smooth"));
  ui_.smoothing_points_edit->set_min_value(1);
  ui_.smoothing_points_edit->set_max_value(100);
  ui_.smoothing_points_edit->set_increment(1);
  ui_.smoothing_points_edit->set_digits(0);
  ui_.smoothing_points_edit->set_value(10);
  ui_.smoothing_points_edit->set_edit_color(Qt::yellow);
  ui_.smoothing_points_edit->setFixedHeight(22);
  fit_caption(ui_.smoothing_points_edit, 45);
  {
    QPalette pal = ui_.smoothing_points_edit->palette();
    pal.setColor(QPalette::Window, Qt::white);  // the spectrum plot's colour
    ui_.smoothing_points_edit->setPalette(pal);
    ui_.smoothing_points_edit->setAutoFillBackground(true);
  }
  connect(ui_.smoothing_points_edit, &NumberEdit::value_changed, this,
          [this](NumberEdit*) { params_.smoothing_points = ui_.smoothing_points_edit->value(); });
  ui_.plots_panel->installEventFilter(this);
  ui_.spectrum_plot->installEventFilter(this);
}

void MainWindow::build_values() {
  ui_.bottom_panel = plain_panel(this, "p_unten");
  ui_.bottom_panel->setAutoFillBackground(true);
  {
    QPalette pal = ui_.bottom_panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    ui_.bottom_panel->setPalette(pal);
  }
  ui_.measured_values_panel = plain_panel(ui_.bottom_panel, "p_mvalues");
  ui_.measured_values_label =
      new QLabel(QStringLiteral("measured values"), ui_.measured_values_panel);
  ui_.measured_values_label->setObjectName(QStringLiteral("l_mvalues"));
  ui_.measured_values_label->setFixedWidth(110);
  ui_.measured_values_label->installEventFilter(this);
  ui_.angle_field = value_field(ui_.measured_values_panel, "sv_angle", "incident angle [\u00b0]");
  ui_.diameter_field = value_field(ui_.measured_values_panel, "sv_diameter", "tube diameter [mm]");
  ui_.fmax_field = value_field(ui_.measured_values_panel, "sv_fmax", "f-max [Hz]");
  ui_.fmean_field = value_field(ui_.measured_values_panel, "sv_fmean", "f-mean [Hz]");
  ui_.intensity_field =
      value_field(ui_.measured_values_panel, "sv_integral", " signal intensity [1000*V\u00b2/s]");

  ui_.calculated_values_panel = plain_panel(ui_.bottom_panel, "p_cvalues");
  ui_.calculated_values_label =
      new QLabel(QStringLiteral("calculated values"), ui_.calculated_values_panel);
  ui_.calculated_values_label->setObjectName(QStringLiteral("l_cvalues"));
  ui_.calculated_values_label->setFixedWidth(110);
  ui_.speed_field = value_field(ui_.calculated_values_panel, "sv_speed", "speed  [cm/s]");
  ui_.flow_field = value_field(ui_.calculated_values_panel, "sv_flow", "flow [l/min]");
  ui_.stdev_field = value_field(ui_.calculated_values_panel, "sv_stdev", "st.dev. [%]");
  ui_.stdev_field->setToolTip(QStringLiteral("standard deviation"));
  ui_.fmax_fmean_field = value_field(ui_.calculated_values_panel, "sv_maxmean", "f-max / f-mean");
  ui_.ri_field = value_field(ui_.calculated_values_panel, "sv_ri", "Resistance RI");
  ui_.ri_field->set_value1_alignment(Qt::AlignRight | Qt::AlignVCenter);
  // On RI's olive value line: white stands out there.
  ui_.quality_note = quality_note_label(ui_.ri_field, "l_quality", Qt::white);

  ui_.logo_panel = plain_panel(ui_.bottom_panel, "p_logo");
  ui_.logo_panel->setFixedWidth(logo_width);
  ui_.logo_picture = new OrvantaLogo(ui_.logo_panel);
  ui_.logo_picture->setObjectName(QStringLiteral("Im_logo"));
  connect(ui_.logo_picture, &OrvantaLogo::mouse_down, this, &MainWindow::on_logo_pressed);
  ui_.clock_label = new QLabel(ui_.logo_panel);
  ui_.clock_label->setObjectName(QStringLiteral("l_logo"));
  ui_.clock_label->setAlignment(Qt::AlignCenter);
  ui_.clock_label->hide();
  ui_.clock_label->installEventFilter(this);
  ui_.calculated_values_check =
      new CheckBox(ui_.bottom_panel, QStringLiteral("cb_calced"), QString());
  ui_.calculated_values_check->setChecked(true);
  ui_.calculated_values_check->hide();
  ui_.bottom_panel->installEventFilter(this);
  ui_.measured_values_panel->installEventFilter(this);
  ui_.calculated_values_panel->installEventFilter(this);
  ui_.bottom_panel->setFixedHeight(2 * values_panel_height);
}

void MainWindow::startup_init() {
  for (QFrame* p : {ui_.measured_values_panel, ui_.calculated_values_panel})
    p->setFrameShape(QFrame::NoFrame);
  QFont sf = ui_.status_bar->font();
  sf.setPointSize(8);
  ui_.status_bar->setFont(sf);
  ui_.start_button->show();
  ui_.pause_button->hide();
  plots_->raw_plot_reset();
  run_.reset_measurement();
}

void MainWindow::apply_language() {
  const std::string file = lang_text(LangRow::file);
  const std::string exit = lang_text(LangRow::exit);
  if (!file.empty()) ui_.file_menu->setTitle(QStringLiteral("&") + QString::fromStdString(file));
  // The exit button keeps its own caption; only the menu item follows the language.
  if (!exit.empty()) ui_.exit_action->setText(QString::fromStdString(exit));
  recording_opener_->apply_language();
  time_course_export_->apply_language();
  review_->apply_language();
  velocity_scale_->apply_language();
  lab_report_->apply_language();
}

}  // namespace orv
