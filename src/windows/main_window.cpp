#include "windows/main_window.h"
#include "windows/display_colours.h"

#include <cstdio>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QShortcut>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <exception>

#include "analysis/analysis_params.h"
#include "components/decimal_separator.h"
#include "components/diaxn.h"
#include "components/valuewins_choice.h"
#include "components/valuewins_display.h"
#include "components/valuewins_edit.h"
#include "run/block_evaluation.h"
#include "run/measurement_state.h"
#include "run/run_environment.h"
#include "shell/errors.h"
#include "shell/languages.h"
#include "shell/settings.h"
#include "windows/audio_control.h"
#include "windows/audio_feed.h"
#include "windows/dialog_support.h"
#include "windows/jpeg_file.h"
#include "windows/lab_report.h"
#include "windows/logo.h"
#include "windows/main_plots.h"
#include "windows/main_rules.h"
#include "windows/open_recording.h"
#include "windows/qt_notifier.h"
#include "windows/review_controller.h"
#include "windows/spectrum_calipers.h"
#include "windows/time_course_export.h"
#include "windows/velocity_scale.h"
#include "windows/window_placement.h"

namespace orv {

namespace {

constexpr int border_width = 5;
constexpr int values_panel_height = 40;
constexpr int logo_width = 100;
constexpr int main_window_min_width = 800;
constexpr int main_window_min_height = 520;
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

Tsv* value_field(QWidget* parent, const char* name, const char* caption) {
  auto* sv = new Tsv(parent, QString::fromLatin1(name));
  sv->set_nebeneinander(false);
  sv->set_l2_visible(false);
  sv->set_l0_text(QString::fromUtf8(caption));
  sv->set_value_text(QString());
  sv->set_l1_alignment(Qt::AlignCenter);
  sv->set_l0_alignment(Qt::AlignCenter);
  return sv;
}

// Sizes a number edit so that its caption is shown in full next to an edit box of edit_width.
void fit_caption(Tev* ev, int edit_width) {
  const int text_w = ev->label()->fontMetrics().horizontalAdvance(ev->text()) + 6;
  const int inner = text_w + edit_width;
  const int updown_w = 2 * ev->edit()->sizeHint().height();
  ev->setFixedWidth(inner + updown_w + 2 * ev->border());
  ev->set_proz((text_w * 100 + inner - 1) / inner);
}

// A value field's caption wider than the field gets a smaller font instead of being cut: on a
// narrow screen the fields share little width.
void fit_caption_font(QLabel* caption, const QFont& base, int width) {
  QFont f = base;
  int px = QFontInfo(f).pixelSize();
  while (px > 8 && QFontMetrics(f).horizontalAdvance(caption->text()) > width - 4)
    f.setPixelSize(--px);
  if (caption->font() != f) caption->setFont(f);
}

// A settings folder (with its trailing "/") as the start folder of a file dialog.
QString qt_folder(const std::string& folder) {
  return QString::fromStdString(folder);
}

}  // namespace

Tfmain::Tfmain(const MainWindowContext& ctx, QWidget* parent)
    : TFautoform(parent, QStringLiteral("fmain")),
      st_(ctx.st),
      params_(ctx.params),
      env_(ctx.env),
      notifier_(ctx.notifier),
      ready_(ctx.ready),
      run_(ctx.st, ctx.params, *this, ctx.transport, ctx.flodat, ctx.flosimul, ctx.env) {
  // FormCreate.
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
  MainMenu1->setFixedHeight(MainMenu1->sizeHint().height());
  layout->setMenuBar(MainMenu1);
  recording_opener = new RecordingOpener(*this, st_, notifier_, *m_File, m_Exit);
  time_course_export = new TimeCourseExporter(*this, st_, notifier_, *m_File, m_Exit);
  lab_report = new LabReportExporter(*this, st_, params_, notifier_, *m_File, m_Exit);
  m_File->insertSeparator(m_Exit);
  run_.set_review_seconds(settings().review_seconds);
  build_buttons();
  layout->addWidget(p_buttons);
  build_plots();
  layout->addWidget(p_channel, 1);
  build_values();
  layout->addWidget(p_unten);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);
  const char* initial[7] = {"Status:", "Run Time", "runs", "freq", "akt-area", "max area", ""};
  // The widths are the least a panel gets: a longer text (this font is wider than the one the
  // widths were made for) widens its panel instead of being cut; the last panel reaches the
  // right edge.
  for (int i = 0; i < 7; ++i) {
    status_panel[i] = new QLabel(QString::fromLatin1(initial[i]), StatusBar1);
    status_panel[i]->setMinimumWidth(status_widths[i]);
    status_panel[i]->setFrameShape(QFrame::Panel);
    status_panel[i]->setFrameShadow(QFrame::Sunken);
    StatusBar1->addWidget(status_panel[i], i == 6 ? 1 : 0);
  }
  layout->addWidget(StatusBar1);

  break_timer = new QTimer(this);
  break_timer->setInterval(100);
  connect(break_timer, &QTimer::timeout, this, [this] { run_.break_timer_tick(); });
  Timer_uhrzeit = new QTimer(this);
  Timer_uhrzeit->setInterval(1000);
  connect(Timer_uhrzeit, &QTimer::timeout, this, &Tfmain::Timer_uhrzeitTimer);

  // Ctrl+Alt+T anywhere in the window (key preview).
  auto* expert = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T), this);
  expert->setContext(Qt::WindowShortcut);
  connect(expert, &QShortcut::activated, this, &Tfmain::m_testsClick);
  // While measuring the exit item is disabled; Ctrl+X then says why nothing happens.
  exit_while_running_ = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_X), this);
  exit_while_running_->setContext(Qt::WindowShortcut);
  exit_while_running_->setEnabled(false);
  connect(exit_while_running_, &QShortcut::activated, this, &Tfmain::refuse_close);

  plots_ = std::make_unique<MainPlots>(*pia_org, *pia_fft, st_, params_);
  plots_->set_decimal_separator(decimal_separator());
  pia_fft->OnNavXClick = [this](TNavi_n0*, int32_t button, bool&) { pia_fftNavXClick(button); };
  review = new ReviewController(*this, st_, *plots_, *pia_org, *pia_fft);
  layout->insertWidget(layout->indexOf(p_unten), review->p_review);
  calipers = new SpectrumCalipers(*pia_fft, *plots_);
  velocity_scale = new VelocityScale(this, st_, params_, *plots_, *m_Parameters);

  // Step 1-3: clock prefix, logo, hints.
  clock_prefix_.clear();
  l_logo->clear();
  ev_fftglattpkte->setToolTip(display_text("number of smooth points\rfor black line"));
  cb_wposition->setToolTip(display_text("use predefined windows positions\ror free positions"));
  // Step 4: the plot area gets half the screen height before the stored state is loaded.
  const ScreenInfo screen = current_screen();
  const int channel_h = screen.height > 0 ? screen.height * 5 / 10 : 400;
  resize(std::max(900, screen.width > 0 ? screen.width * 8 / 10 : 1000), channel_h + 190);
  update_minimum_size();
  finish_construction();
  params_.ev_fftglattpkte = ev_fftglattpkte->value();
  // Step 5: value colours.
  sv_fmax->set_value_color(qcolor(display_colours::fmax));
  for (Tsv* sv : {sv_fmean, sv_speed, sv_flow, sv_stdev})
    sv->set_value_color(qcolor(display_colours::values));
  sv_ri->set_value_color(qcolor(display_colours::ri));
  // The fields without a colour of their own show their value on the window colour.
  for (Tsv* sv : {sv_angle, sv_diameter, sv_maxmean})
    sv->set_value_color(palette().color(QPalette::Button));
  // Step 6.
  st_.blocktime_ms = block_time_ms(st_.blocklen, st_.samplerate);
  Im_logo->setVisible(st_.logo_visible);
  setWindowTitle(QApplication::applicationName());
  if (dialogs.frequency_settings_changed) dialogs.frequency_settings_changed();
}

Tfmain::~Tfmain() {
  if (st_.running)
    notifier_.message_box(MsgIcon::warning, "please, don\u00b4t exit while measuring\r");
  break_timer->stop();
  Timer_uhrzeit->stop();
  // The form stores itself in the base destructor, and the diagrams redraw then: the plots
  // and this window are gone by that time.
  pia_fft->OnAfterDraw = nullptr;
  pia_fft->OnNavXClick = nullptr;
  pia_fft->OnDatenMouseUp = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Construction of the controls

void Tfmain::build_menu() {
  MainMenu1 = new QMenuBar(this);
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  m_File = MainMenu1->addMenu(QStringLiteral("&file"));
  m_File->setObjectName(QStringLiteral("m_File"));
  m_Exit = m_File->addAction(QStringLiteral("exit"));
  m_Exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
  connect(m_Exit, &QAction::triggered, this, &Tfmain::m_ExitClick);

  m_Parameters = MainMenu1->addMenu(QStringLiteral("preference"));
  m_Parameters->setObjectName(QStringLiteral("m_Parameters"));
  m_port = m_Parameters->addAction(QStringLiteral("data transfer"));
  m_port->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  connect(m_port, &QAction::triggered, this, &Tfmain::m_portClick);
  m_audio = m_Parameters->addAction(settings().spr == 1 ? QStringLiteral("Doppler-Ton")
                                                        : QStringLiteral("Doppler audio"));
  m_audio->setObjectName(QStringLiteral("m_audio"));
  m_audio->setCheckable(true);
  m_audio->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));

  m_about = MainMenu1->addAction(QStringLiteral("&about"));
  connect(m_about, &QAction::triggered, this, &Tfmain::m_aboutClick);

  m_tests = MainMenu1->addMenu(QStringLiteral("koenner"));
  m_tests->setObjectName(QStringLiteral("m_tests"));
  m_Koenner = m_tests->addAction(QString::fromUtf8("K\u00f6nner aus"));
  connect(m_Koenner, &QAction::triggered, this, &Tfmain::m_testsClick);
  m_paramdoppler = m_tests->addAction(QStringLiteral("&paramdoppler"));
  m_paramdoppler->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));
  connect(m_paramdoppler, &QAction::triggered, this, &Tfmain::m_paramdopplerClick);
  m_simulselect = m_tests->addAction(QStringLiteral("&simulselect"));
  m_simulselect->setToolTip(QString::fromUtf8("w\u00e4hle simulationsfile"));
  m_simulselect->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
  connect(m_simulselect, &QAction::triggered, this, &Tfmain::m_simulselectClick);
  m_samplerate = m_tests->addAction(QStringLiteral("sample r&ate"));
  m_samplerate->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A));
  connect(m_samplerate, &QAction::triggered, this, &Tfmain::m_samplerateClick);
  m_ASCII = m_tests->addAction(QStringLiteral("save to ASCII"));
  m_ASCII->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  connect(m_ASCII, &QAction::triggered, this, &Tfmain::b_asciiClick);
  m_tests->menuAction()->setVisible(false);
  // Shortcuts work while their menu is hidden (the expert menu) or closed: the window holds
  // the actions as well.
  for (QAction* a :
       {m_Exit, m_port, m_audio, m_paramdoppler, m_simulselect, m_samplerate, m_ASCII}) {
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
  }
}

void Tfmain::build_buttons() {
  p_buttons = plain_panel(this, "p_buttons");
  p_buttons->setFixedHeight(50);
  auto* h = new QHBoxLayout(p_buttons);
  h->setContentsMargins(0, 2, 0, 2);
  h->setSpacing(4);
  auto button = [&](const char* name, const char* caption) {
    auto* b = new Tb(p_buttons, QString::fromLatin1(name), QString::fromLatin1(caption));
    b->setMinimumHeight(34);
    return b;
  };
  b_start = button("b_start", "Start");
  connect(b_start, &QPushButton::clicked, this, &Tfmain::b_startClick);
  h->addWidget(b_start);
  b_param3 = button("b_param3", "parameter");
  connect(b_param3, &QPushButton::clicked, this, &Tfmain::b_param3Click);
  h->addWidget(b_param3);

  gb_windows = new QGroupBox(QStringLiteral("windows"), p_buttons);
  gb_windows->setObjectName(QStringLiteral("gb_windows"));
  auto* gh = new QHBoxLayout(gb_windows);
  gh->setContentsMargins(4, 0, 4, 0);
  cb_gwb = new Tcb(gb_windows, QStringLiteral("cb_gwb"), QStringLiteral("time course"));
  cb_tc = new Tcb(gb_windows, QStringLiteral("cb_tc"), QStringLiteral("10s section"));
  cb_pulse = new Tcb(gb_windows, QStringLiteral("cb_pulse"), QStringLiteral("pulse"));
  for (Tcb* cb : {cb_gwb, cb_tc, cb_pulse}) {
    gh->addWidget(cb);
    connect(cb, &QCheckBox::clicked, this, &Tfmain::cb_Click);
    cb->hide();  // shown with its window (add_measurement_window)
  }
  gb_windows->hide();
  h->addWidget(gb_windows);

  cb_wposition = new Tcb(p_buttons, QStringLiteral("cb_wposition"), QStringLiteral("fixed"));
  cb_wposition->setChecked(true);
  connect(cb_wposition, &QCheckBox::clicked, this, &Tfmain::cb_wpositionClick);
  h->addWidget(cb_wposition);
  b_jpg = button("b_jpg", "Export JPG");
  connect(b_jpg, &QPushButton::clicked, this, &Tfmain::b_jpgClick);
  h->addWidget(b_jpg);
  b_ascii = button("b_ascii", "Export ASCII");
  connect(b_ascii, &QPushButton::clicked, this, &Tfmain::b_asciiClick);
  h->addWidget(b_ascii);
  b_paramdoppler = button("b_paramdoppler", "doppler parameter");
  connect(b_paramdoppler, &QPushButton::clicked, this, &Tfmain::m_paramdopplerClick);
  h->addWidget(b_paramdoppler);
  ev_fmeanmanual = new Tev(p_buttons, QStringLiteral("ev_fmeanmanual"));
  ev_fmeanmanual->set_text(QStringLiteral("fmean manual"));
  ev_fmeanmanual->set_valmin(0);
  ev_fmeanmanual->set_valmax(5000);
  ev_fmeanmanual->set_increment(1);
  ev_fmeanmanual->set_anzstellen(0);
  fit_caption(ev_fmeanmanual, 70);
  ev_fmeanmanual->hide();
  connect(ev_fmeanmanual, &Tev::valuechanged, this, &Tfmain::ev_fmeanmanualvaluechanged);
  h->addWidget(ev_fmeanmanual);
  p_audio = new AudioControl(p_buttons, *audio_feed_, settings().spr);
  h->addWidget(p_audio);
  // The menu item and the speaker button are one switch.
  m_audio->setEnabled(audio_feed_->available());
  m_audio->setChecked(p_audio->on());
  connect(m_audio, &QAction::triggered, p_audio, &AudioControl::set_on);
  connect(p_audio, &AudioControl::toggled, m_audio, &QAction::setChecked);
  h->addStretch(1);

  sv_datatransfer = new Tsv(p_buttons, QStringLiteral("sv_datatransfer"));
  sv_datatransfer->set_nebeneinander(false);
  sv_datatransfer->set_l2_visible(false);
  sv_datatransfer->set_l1_color(palette().color(QPalette::Button));
  sv_datatransfer->setMinimumWidth(110);
  connect(sv_datatransfer, &Tsv::clicked, this, [this](Tsv*) { m_portClick(); });
  b_break = button("b_break", "Pause");
  b_break->setToolTip(QStringLiteral("break "));
  connect(b_break, &QPushButton::clicked, this, &Tfmain::b_breakClick);
  b_exit = button("b_exit", "exit");
  connect(b_exit, &QPushButton::clicked, this, &Tfmain::m_ExitClick);
  b_rawsave = button("b_rawsave", "rawsave");
  {
    QPalette pal = b_rawsave->palette();
    pal.setColor(QPalette::ButtonText, Qt::red);
    b_rawsave->setPalette(pal);
  }
  connect(b_rawsave, &QPushButton::clicked, this, &Tfmain::b_rawsaveClick);
  // Right-aligned from the right edge: spacer, rawsave, exit, pause, data transfer.
  h->addWidget(sv_datatransfer);
  h->addWidget(b_break);
  h->addWidget(b_exit);
  h->addWidget(b_rawsave);
  h->addSpacing(5);
}

void Tfmain::build_plots() {
  p_channel = plain_panel(this, "p_channel");
  pia_org = new TDiaxn(p_channel);
  pia_org->setObjectName(QStringLiteral("pia_org"));
  setup_raw_plot(*pia_org);
  pia_fft = new TDiaxn(p_channel);
  pia_fft->setObjectName(QStringLiteral("pia_fft"));
  setup_spectrum_plot(*pia_fft);
  ev_fftglattpkte = new Tev(pia_fft, QStringLiteral("ev_fftglattpkte"));
  ev_fftglattpkte->set_text(QStringLiteral("smooth"));
  ev_fftglattpkte->set_valmin(1);
  ev_fftglattpkte->set_valmax(100);
  ev_fftglattpkte->set_increment(1);
  ev_fftglattpkte->set_anzstellen(0);
  ev_fftglattpkte->set_value(10);
  ev_fftglattpkte->set_colorvalue(Qt::yellow);
  ev_fftglattpkte->setFixedHeight(22);
  fit_caption(ev_fftglattpkte, 45);
  {
    QPalette pal = ev_fftglattpkte->palette();
    pal.setColor(QPalette::Window, Qt::white);  // the spectrum plot's colour
    ev_fftglattpkte->setPalette(pal);
    ev_fftglattpkte->setAutoFillBackground(true);
  }
  connect(ev_fftglattpkte, &Tev::valuechanged, this,
          [this](Tev*) { params_.ev_fftglattpkte = ev_fftglattpkte->value(); });
  p_channel->installEventFilter(this);
  pia_fft->installEventFilter(this);
}

void Tfmain::build_values() {
  p_unten = plain_panel(this, "p_unten");
  p_unten->setAutoFillBackground(true);
  {
    QPalette pal = p_unten->palette();
    pal.setColor(QPalette::Window, Qt::white);
    p_unten->setPalette(pal);
  }
  p_mvalues = plain_panel(p_unten, "p_mvalues");
  l_mvalues = new QLabel(QStringLiteral("measured values"), p_mvalues);
  l_mvalues->setObjectName(QStringLiteral("l_mvalues"));
  l_mvalues->setFixedWidth(110);
  l_mvalues->installEventFilter(this);
  sv_angle = value_field(p_mvalues, "sv_angle", "incident angle [\u00b0]");
  sv_diameter = value_field(p_mvalues, "sv_diameter", "tube diameter [mm]");
  sv_fmax = value_field(p_mvalues, "sv_fmax", "f-max [Hz]");
  sv_fmean = value_field(p_mvalues, "sv_fmean", "f-mean [Hz]");
  sv_integral = value_field(p_mvalues, "sv_integral", " signal intensity [1000*V\u00b2/s]");

  p_cvalues = plain_panel(p_unten, "p_cvalues");
  l_cvalues = new QLabel(QStringLiteral("calculated values"), p_cvalues);
  l_cvalues->setObjectName(QStringLiteral("l_cvalues"));
  l_cvalues->setFixedWidth(110);
  sv_speed = value_field(p_cvalues, "sv_speed", "speed  [cm/s]");
  sv_flow = value_field(p_cvalues, "sv_flow", "flow [l/min]");
  sv_stdev = value_field(p_cvalues, "sv_stdev", "st.dev. [%]");
  sv_stdev->setToolTip(QStringLiteral("standard deviation"));
  sv_maxmean = value_field(p_cvalues, "sv_maxmean", "f-max / f-mean");
  sv_ri = value_field(p_cvalues, "sv_ri", "Resistance RI");
  sv_ri->set_l1_alignment(Qt::AlignRight | Qt::AlignVCenter);

  p_logo = plain_panel(p_unten, "p_logo");
  p_logo->setFixedWidth(logo_width);
  Im_logo = new OrvantaLogo(p_logo);
  Im_logo->setObjectName(QStringLiteral("Im_logo"));
  connect(Im_logo, &OrvantaLogo::mouse_down, this, &Tfmain::Im_logoMouseDown);
  l_logo = new QLabel(p_logo);
  l_logo->setObjectName(QStringLiteral("l_logo"));
  l_logo->setAlignment(Qt::AlignCenter);
  l_logo->hide();
  l_logo->installEventFilter(this);
  cb_calced = new Tcb(p_unten, QStringLiteral("cb_calced"), QString());
  cb_calced->setChecked(true);
  cb_calced->hide();
  p_unten->installEventFilter(this);
  p_mvalues->installEventFilter(this);
  p_cvalues->installEventFilter(this);
  p_unten->setFixedHeight(2 * values_panel_height);
}

// ---------------------------------------------------------------------------------------------
// Start-up and window events

void Tfmain::startup_init() {
  for (QFrame* p : {p_mvalues, p_cvalues}) p->setFrameShape(QFrame::NoFrame);
  QFont sf = StatusBar1->font();
  sf.setPointSize(8);
  StatusBar1->setFont(sf);
  b_start->show();
  b_break->hide();
  plots_->raw_plot_reset();
  run_.reset_measurement();
}

void Tfmain::showEvent(QShowEvent* event) {
  TFautoform::showEvent(event);
  FormShow();
}

void Tfmain::FormShow() {
  if (in_form_show_) return;
  in_form_show_ = true;
  if (ready() && !windows_restored_) {
    // The first show of the ready program brings back the measurement windows of the stored
    // check boxes (the layout would otherwise tick them after the still hidden windows).
    windows_restored_ = true;
    cb_Click();
  } else {
    window_layout();
  }
  raise();
  apply_language();
  run_.show_state();
  pia_fftNavXClick(nav_autoscale_button);
  cb_wpositionClick();
  in_form_show_ = false;
}

void Tfmain::changeEvent(QEvent* event) {
  TFautoform::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() &&
      !(windowState() & Qt::WindowMinimized)) {
    FormShow();  // FormActivate
  }
  if (event->type() == QEvent::WindowStateChange) {
    // Minimising the main window minimises the whole program; restoring it brings the
    // other windows back as they were.
    auto* e = static_cast<QWindowStateChangeEvent*>(event);
    const bool now_min = windowState() & Qt::WindowMinimized;
    const bool was_min = e->oldState() & Qt::WindowMinimized;
    if (now_min != was_min) minimise_with_me(now_min, e->oldState());
  }
}

void Tfmain::minimise_with_me(bool minimised, Qt::WindowStates old_state) {
  if (minimised) {
    // The measurement windows hide (their check boxes stay as they are), the other windows of
    // the program minimise.
    state_before_minimise_ = old_state;
    minimised_with_me_.clear();
    hidden_with_me_.clear();
    for (const QPointer<QWidget>& w : windows_) {
      if (!w || !w->isVisible()) continue;
      hidden_with_me_.push_back(w);
      w->hide();
    }
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w == this || !w->isVisible() || w->windowType() == Qt::Popup ||
          w->windowType() == Qt::ToolTip)
        continue;
      minimised_with_me_.push_back(w);
      w->showMinimized();
    }
    return;
  }
  for (const QPointer<QWidget>& w : minimised_with_me_)
    if (w) w->showNormal();
  minimised_with_me_.clear();
  for (const QPointer<QWidget>& w : hidden_with_me_)
    if (w) w->show();
  hidden_with_me_.clear();
}

void Tfmain::closeEvent(QCloseEvent* event) {
  if (st_.running) {
    event->ignore();
    refuse_close();
    return;
  }
  TFautoform::closeEvent(event);
}

void Tfmain::reject() {
  if (st_.running) {
    refuse_close();
    return;
  }
  TFautoform::reject();
}

void Tfmain::update_minimum_size() {
  // Below 800 x 520 the spectrum's tick labels run into each other; the button bar needs the
  // room of the buttons shown (more in expert mode and while measuring).
  const QSize least =
      layout()->totalMinimumSize().expandedTo(QSize(main_window_min_width, main_window_min_height));
  if (minimumSize() != least) setMinimumSize(least);
}

void Tfmain::refuse_close() {
  refused_close_text_ = QString::fromStdString(lang_text(LangRow::close_refused));
  // A short notice over the window: a message box would hold the measurement.
  QToolTip::showText(mapToGlobal(QPoint(width() / 2, height() / 2)), refused_close_text_, this,
                     QRect(), 4000);
}

bool Tfmain::event(QEvent* event) {
  // A modal dialog (file dialog, message box) blocks this window while it is open; a
  // measurement is held inside it meanwhile.
  if (event->type() == QEvent::WindowBlocked)
    run_.set_held(true, lang_text(LangRow::held));
  else if (event->type() == QEvent::WindowUnblocked)
    run_.set_held(false, std::string());
  return TFautoform::event(event);
}

bool Tfmain::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close &&
      std::find(windows_.begin(), windows_.end(), watched) != windows_.end()) {
    // FormClose of a measurement window: the check boxes follow once it is hidden.
    QTimer::singleShot(0, this, [this] { window_layout(); });
  }
  if (event->type() == QEvent::Resize) {
    if (watched == p_channel) FormResize();
    if (watched == p_unten) p_untenResize();
    if (watched == p_mvalues) p_mvaluesResize();
    if (watched == p_cvalues) p_cvaluesResize();
    if (watched == pia_fft)
      ev_fftglattpkte->move(pia_fft->width() - ev_fftglattpkte->width() - 4, 4);
  }
  if (event->type() == QEvent::MouseButtonPress) {
    auto* me = static_cast<QMouseEvent*>(event);
    if (watched == l_mvalues) l_mvaluesMouseDown(me->button(), me->modifiers());
    if (watched == l_logo) l_logoMouseDown();
  }
  return TFautoform::eventFilter(watched, event);
}

void Tfmain::FormResize() {
  const int w = p_channel->width() / 2;
  pia_org->setGeometry(0, 0, w, p_channel->height());
  pia_fft->setGeometry(w, 0, p_channel->width() - w, p_channel->height());
}

void Tfmain::p_untenResize() {
  LowerPanelInput in;
  in.unten_width = p_unten->width();
  in.border = 0;
  in.logo_width = p_logo->width();
  in.mvalues_height = values_panel_height;
  in.cvalues_visible = p_cvalues->isVisibleTo(p_unten);
  const LowerPanelLayout l = lower_panel_layout(in);
  p_mvalues->setGeometry(l.mvalues.left, l.mvalues.top, l.mvalues.width, l.mvalues.height);
  p_cvalues->setGeometry(l.cvalues.left, l.cvalues.top, l.cvalues.width, l.cvalues.height);
  p_logo->setGeometry(p_unten->width() - p_logo->width(), 0, p_logo->width(), l.unten_height);
  Im_logo->setGeometry(0, 0, p_logo->width(), l.unten_height);
  l_logo->setGeometry(0, 0, p_logo->width(), l.unten_height);
  if (p_unten->height() != l.unten_height) p_unten->setFixedHeight(l.unten_height);
  p_cvaluesResize();
  p_mvaluesResize();
}

void Tfmain::values_panel_resize(QFrame* panel, QLabel* caption) {
  caption->setGeometry(0, 0, caption->width(), panel->height());
  std::vector<Tsv*> fields;
  for (QObject* o : panel->children())
    if (auto* sv = qobject_cast<Tsv*>(o); sv && sv->isVisibleTo(panel)) fields.push_back(sv);
  const int n = static_cast<int>(fields.size());
  const int w = value_field_width(panel->width(), caption->width(), n);
  int x = caption->width();
  for (int i = 0; i < n; ++i) {
    const int width = i + 1 == n ? panel->width() - x : w;  // the last one fills the rest
    fields[i]->setFont(panel->font());
    fields[i]->setGeometry(x, 0, width, panel->height());
    fit_caption_font(fields[i]->label(0), panel->font(), width);
    x += width;
  }
}

void Tfmain::p_mvaluesResize() {
  values_panel_resize(p_mvalues, l_mvalues);
}

void Tfmain::p_cvaluesResize() {
  values_panel_resize(p_cvalues, l_cvalues);
  if (p_cvalues->height() != p_mvalues->height())
    p_cvalues->resize(p_cvalues->width(), p_mvalues->height());
}

void Tfmain::window_layout() {
  // Minimised, the measurement windows are hidden with the main window; their boxes stay.
  if (!ready() || (windowState() & Qt::WindowMinimized)) return;
  // Restored (its activation may come before the state change): the windows come back first.
  if (!hidden_with_me_.empty()) minimise_with_me(false, windowState());
  // The check boxes follow the windows (a window that does not exist leaves its box alone).
  ArrangementInput in;
  for (int32_t k = 0; k < measurement_window_count; ++k) {
    const QWidget* w = windows_[static_cast<size_t>(k)];
    if (!w) continue;
    const bool shown = w->isVisible();
    window_checkbox(static_cast<MeasurementWindow>(k))->setChecked(shown);
    in.visible[static_cast<size_t>(k)] = shown;
  }
  in.area = available_area();
  in.fixed = cb_wposition->isChecked();
  in.can_place = window_system_places_windows();
  in.main_height = frame_height(this);
  in.main_min_height = minimum_frame_height(this);
  in.main_maximised = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
  const Arrangement a = arrange_windows(in);
  if (a.main_to_normal) setWindowState(Qt::WindowNoState);
  apply_window_target(this, a.main);
  for (int32_t k = 0; k < measurement_window_count; ++k)
    apply_window_target(windows_[static_cast<size_t>(k)], a.windows[static_cast<size_t>(k)]);
  // Painted at once: before a measurement this leaves its first pass only its own drawing.
  if (isVisible()) repaint();
}

void Tfmain::add_measurement_window(MeasurementWindow kind, QWidget* window,
                                    MeasurementWindowFeeds feeds) {
  windows_[static_cast<size_t>(kind)] = window;
  switch (kind) {
    case MeasurementWindow::spectrogram:
      feeds_.spectrogram = feeds.spectrogram;
      break;
    case MeasurementWindow::section:
      feeds_.section = feeds.section;
      break;
    case MeasurementWindow::pulse:
      feeds_.pulse = feeds.pulse;
      break;
  }
  if (!window) return;  // the window goes (shutdown): the run loop no longer feeds it
  window->installEventFilter(this);
  window_checkbox(kind)->show();
  gb_windows->show();
}

QWidget* Tfmain::measurement_window(MeasurementWindow kind) const {
  return windows_[static_cast<size_t>(kind)];
}

Tcb* Tfmain::window_checkbox(MeasurementWindow kind) const {
  switch (kind) {
    case MeasurementWindow::spectrogram:
      return cb_gwb;
    case MeasurementWindow::section:
      return cb_tc;
    case MeasurementWindow::pulse:
      return cb_pulse;
  }
  return cb_tc;
}

SpectrogramFeed* Tfmain::spectrogram() {
  return windows_[static_cast<size_t>(MeasurementWindow::spectrogram)] ? feeds_.spectrogram
                                                                       : nullptr;
}

SectionFeed* Tfmain::section() {
  return windows_[static_cast<size_t>(MeasurementWindow::section)] ? feeds_.section : nullptr;
}

PulseFeed* Tfmain::pulse() {
  return windows_[static_cast<size_t>(MeasurementWindow::pulse)] ? feeds_.pulse : nullptr;
}

void Tfmain::apply_language() {
  const std::string file = lang_text(LangRow::file);
  const std::string exit = lang_text(LangRow::exit);
  if (!file.empty()) m_File->setTitle(QStringLiteral("&") + QString::fromStdString(file));
  // The exit button keeps its own caption; only the menu item follows the language.
  if (!exit.empty()) m_Exit->setText(QString::fromStdString(exit));
  recording_opener->apply_language();
  time_course_export->apply_language();
  review->apply_language();
  velocity_scale->apply_language();
  lab_report->apply_language();
}

// ---------------------------------------------------------------------------------------------
// RunHost

void Tfmain::process_pending_events() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (on_events) on_events();
}

void Tfmain::set_break_timer(bool enabled) {
  if (enabled)
    break_timer->start();
  else
    break_timer->stop();
}

void Tfmain::close_doppler_dialog() {
  if (dialogs.doppler_params_visible && dialogs.doppler_params_visible() &&
      dialogs.close_doppler_params)
    dialogs.close_doppler_params();
}

void Tfmain::apply_window_checkboxes() {
  cb_Click();
}

bool Tfmain::select_simulation_file() {
  const SimulationFileDialog d = simulation_file_dialog();
  FileRequest r{FileChoice::simulation_file, QStringLiteral("simulation file"), qt_folder(d.folder),
                QString::fromStdString(d.file_name),
                QString::fromStdString(qt_file_filter(d.filter))};
  const QString chosen = choose(r);
  if (chosen.isEmpty()) return false;
  apply_simulation_file_choice(chosen.toStdString());
  return true;
}

StateInputs Tfmain::state_inputs() {
  StateInputs in;
  in.captions = language_captions();
  in.rg_connection = dialogs.rg_connection ? dialogs.rg_connection() : 1;
  in.cb_calced = cb_calced->isChecked();
  in.logo_hidden = Im_logo->isHidden();
  return in;
}

bool Tfmain::ready() {
  return ready_ && ready_();
}

char Tfmain::decimal_separator() {
  return ui_decimal_separator();  // "." for a separator that is no single ASCII character
}

std::string Tfmain::time_of_day(int32_t seconds_of_day) {
  QString format = QLocale().timeFormat(QLocale::LongFormat);
  format.remove(QChar('t'));  // no time zone on a duration
  return QTime(0, 0).addSecs(seconds_of_day).toString(format.trimmed()).toStdString();
}

void Tfmain::apply_view(const MainView& view, ViewPart part) {
  switch (part) {
    case ViewPart::state:
      apply_state(view.state);
      apply_status(view);
      break;
    case ViewPart::status:
      apply_status(view);
      break;
    case ViewPart::values:
      if (velocity_scale) velocity_scale->parameters_changed();
      apply_values(review && review->active() ? review->values() : view.values);
      status_panel[1]->setText(QString::fromStdString(view.status[1]));
      break;
  }
}

PlotsFeed* Tfmain::plots() {
  return plots_.get();
}

AudioFeed* Tfmain::audio() {
  return audio_feed_.get();
}

void Tfmain::apply_state(const StateView& v) {
  b_start->setText(QString::fromStdString(v.b_start_caption));
  b_break->setText(QString::fromStdString(v.b_break_caption));
  const DataTransferView& dt = v.sv_datatransfer;
  sv_datatransfer->set_l0_text(QString::fromStdString(dt.text));
  sv_datatransfer->setToolTip(display_text(dt.hint));
  sv_datatransfer->set_l1_text(recording_opener->data_transfer_value(dt.value));
  sv_datatransfer->set_font_color(qcolor(dt.font));
  sv_datatransfer->setEnabled(dt.enabled);
  b_paramdoppler->setVisible(v.expert_controls_visible);
  m_tests->menuAction()->setVisible(v.expert_controls_visible);
  ev_fmeanmanual->setVisible(v.expert_controls_visible);
  for (QMenu* m : {m_File, m_Parameters}) {
    m->menuAction()->setEnabled(v.menus_enabled);
    m->menuAction()->setVisible(v.menus_enabled);
  }
  m_Exit->setEnabled(v.menus_enabled);
  exit_while_running_->setEnabled(!v.menus_enabled);
  m_port->setEnabled(v.menus_enabled);
  m_about->setEnabled(v.menus_enabled);
  m_about->setVisible(v.menus_enabled);
  b_jpg->setEnabled(v.b_jpg_enabled);
  b_ascii->setEnabled(v.b_ascii_enabled);
  b_rawsave->setVisible(v.b_rawsave_visible);
  b_exit->setEnabled(v.b_exit_enabled);
  b_break->setVisible(v.b_break_visible);
  StatusBar1->setVisible(v.status_bar_visible);
  if (p_cvalues->isVisibleTo(p_unten) != v.p_cvalues_visible)
    p_cvalues->setVisible(v.p_cvalues_visible);
  p_untenResize();
  if (review) review->state_changed();
  l_logo->setVisible(v.l_logo_visible);
  update_minimum_size();
  if (v.l_logo_visible) {
    if (!Timer_uhrzeit->isActive()) Timer_uhrzeit->start();
  } else {
    Timer_uhrzeit->stop();
  }
  update();
}

void Tfmain::apply_status(const MainView& view) {
  for (int i = 0; i < 7; ++i) {
    const QString t = QString::fromStdString(view.status[static_cast<size_t>(i)]);
    if (status_panel[i]->text() != t) status_panel[i]->setText(t);
  }
}

void Tfmain::apply_values(const ValuesView& v) {
  auto set = [](Tsv* sv, const std::string& text) {
    const QString t = QString::fromStdString(text);
    if (sv->value_text() != t) sv->set_value_text(t);
  };
  set(sv_diameter, v.sv_diameter);
  set(sv_angle, v.sv_angle);
  set(sv_fmax, v.sv_fmax);
  set(sv_fmean, v.sv_fmean);
  set(sv_integral, v.sv_integral);
  const QColor ic = v.sv_integral_colour == IntensityColour::red
                        ? QColor(Qt::red)
                        : palette().color(QPalette::Button);
  if (sv_integral->value_color() != ic) sv_integral->set_value_color(ic);
  set(sv_speed, v.sv_speed);
  set(sv_flow, v.sv_flow);
  set(sv_stdev, v.sv_stdev);
  set(sv_maxmean, v.sv_maxmean);
  set(sv_ri, v.sv_ri);
}

// ---------------------------------------------------------------------------------------------
// Commands

void Tfmain::b_startClick() {
  if (!ready()) return;
  review->leave();
  run_.b_startClick();
}

void Tfmain::b_breakClick() {
  if (!ready()) return;
  review->leave();
  run_.b_breakClick();
}

void Tfmain::b_param3Click() {
  if (dialogs.toggle_measurement_params) dialogs.toggle_measurement_params();
}

void Tfmain::m_paramdopplerClick() {
  if (dialogs.toggle_doppler_params) dialogs.toggle_doppler_params();
}

void Tfmain::m_portClick() {
  if (st_.running) return;
  if (dialogs.show_data_transfer) dialogs.show_data_transfer();
  run_.show_state();
}

void Tfmain::m_ExitClick() {
  close();
}

void Tfmain::m_aboutClick() {
  if (dialogs.show_about) dialogs.show_about();
}

void Tfmain::m_testsClick() {
  st_.koenner = !st_.koenner;
  m_tests->menuAction()->setVisible(st_.koenner);
  run_.show_state();
  expert_mode_changed();
}

void Tfmain::expert_mode_changed() {
  plots_->expert_mode_changed();
}

void Tfmain::m_simulselectClick() {
  select_simulation_file();
}

void Tfmain::m_samplerateClick() {
  if (dialogs.measure_sample_rate && dialogs.measure_sample_rate())
    notifier_.message_box(MsgIcon::information,
                          "sample rate = " + std::to_string(st_.samplerate) + "Hz");
}

void Tfmain::b_asciiClick() {
  if (!(st_.running || st_.have_data)) return;
  const oreg_tool& s = settings();
  const std::string folder = s.exppath.empty() ? s.program_folder : s.exppath;
  FileRequest r{FileChoice::ascii_export, QStringLiteral("Export ASCII"), qt_folder(folder),
                QString(), QStringLiteral("*.* (*.*);;*.* (*.*)")};
  const QString chosen = choose(r);
  if (chosen.isEmpty()) return;
  export_ascii(chosen.toStdString());
}

bool Tfmain::export_ascii(const std::string& file_name) {
  const TDaten& d1 = pia_org->Daten(1);
  RawPlotPoints points;
  points.count = d1.Punktanzahl();
  points.time_ms = d1.x_values.data();
  points.real_mv = d1.y_values.data();
  points.imag_mv = pia_org->Daten(2).y_values.data();
  bool ok = false;
  try {
    ok = write_ascii_export(ascii_file_, file_name, points, decimal_separator());
  } catch (const std::exception& e) {
    // A write error stops the export here: the export folder stays as it was.
    ascii_file_.close_text();
    notifier_.message_box(MsgIcon::error, e.what());
    return false;
  }
  // Also after a file that could not be created (skipped silently).
  ensure_settings();
  settings().exppath = folder_of(file_name);
  return ok;
}

void Tfmain::b_jpgClick() {
  if (!(st_.running || st_.have_data)) return;
  ensure_settings();
  FileRequest r{FileChoice::picture_export, QStringLiteral("Export JPG"),
                qt_folder(settings().exppath), QString(),
                QStringLiteral("JPEG picture (*.jpg *.jpeg);;All files (*)")};
  const QString chosen = choose(r);
  if (chosen.isEmpty()) return;
  export_pictures(chosen.toStdString());
}

std::vector<std::string> Tfmain::export_pictures(const std::string& chosen) {
  const PictureName base = picture_name(chosen);
  ensure_settings();
  settings().exppath = base.folder;
  std::vector<std::string> written;
  try {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible() || !w->isWindow()) continue;
      const Qt::WindowType type = w->windowType();
      if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen) continue;
      const std::string file = picture_file(base, w->windowTitle().toStdString());
      write_jpeg(w->grab().toImage(), file);
      written.push_back(file);
    }
  } catch (const std::exception& e) {
    notifier_.message_box(MsgIcon::error, e.what());
  }
  return written;
}

void Tfmain::b_rawsaveClick() {
  st_.rawsave_on = !st_.rawsave_on;
  b_rawsave->setText(st_.rawsave_on ? QStringLiteral("rawsave is on")
                                    : QStringLiteral("rawsave is off"));
}

void Tfmain::rawsave_switched_off() {
  b_rawsave->setText(QStringLiteral("rawsave is off"));
}

void Tfmain::cb_Click() {
  if (ready()) {
    for (int32_t k = 0; k < measurement_window_count; ++k) {
      QWidget* w = windows_[static_cast<size_t>(k)];
      if (!w) continue;
      const bool want = window_checkbox(static_cast<MeasurementWindow>(k))->isChecked();
      if (want == w->isVisible()) continue;
      if (want) {
        w->show();
        w->raise();
      } else {
        w->hide();
      }
    }
  }
  window_layout();
}

void Tfmain::set_spectrogram_window(QWidget* window, SpectrogramFeed* feed, Tdiax_n0* diagram) {
  add_measurement_window(MeasurementWindow::spectrogram, window, {.spectrogram = feed});
  plots_->spectrogram_dia = diagram;
}

void Tfmain::cb_wpositionClick() {
  // "fixed" docks the windows (window_layout); unticked they stay where they are, free.
  window_layout();
}

void Tfmain::ev_fmeanmanualvaluechanged() {
  st_.win_fmean.median = ev_fmeanmanual->value();
  run_.refresh_values();
}

void Tfmain::l_mvaluesMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers keys) {
  if (button != Qt::RightButton || !(keys & Qt::ControlModifier)) return;
  cb_calced->setChecked(!cb_calced->isChecked());
  run_.show_state();
}

void Tfmain::Im_logoMouseDown(Qt::MouseButton button) {
  if (button == Qt::RightButton) {
    Im_logo->hide();
    Timer_uhrzeitTimer();
  } else {
    m_aboutClick();
  }
  run_.show_state();
}

void Tfmain::l_logoMouseDown() {
  Im_logo->show();
  p_logo->setToolTip(QTime::currentTime().toString(QLocale().timeFormat(QLocale::ShortFormat)));
  run_.show_state();
}

void Tfmain::Timer_uhrzeitTimer() {
  QString format = QLocale().timeFormat(QLocale::LongFormat);
  format.remove(QChar('t'));
  l_logo->setText(QTime::currentTime().toString(format.trimmed()) + QStringLiteral(" ") +
                  clock_prefix_);
}

void Tfmain::pia_fftNavXClick(int32_t button) {
  bool change = true;
  plots_->pia_fftNavXClick(&pia_fft->navx(), button, change);
}

QString Tfmain::choose(const FileRequest& r) {
  if (choose_file) return choose_file(r);
  const bool open = r.kind == FileChoice::simulation_file;
  const QString start = open ? QString::fromStdString(open_dialog_start(r.folder.toStdString(),
                                                                        r.file_name.toStdString()))
                             : r.folder;
  QFileDialog dialog(this, r.caption, start, r.filter);
  dialog.setObjectName(QStringLiteral("file_dialog"));
  keep_above_tool_windows(&dialog);
  if (open) {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().front();
}

}  // namespace orv
