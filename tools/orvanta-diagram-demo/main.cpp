// Diagram controls demo: a live sine (the raw-signal diagram), a moving spectrum-like curve
// with navigator bars, and a zoom bar that selects the spectrum's frequency window.
//
//   orvanta-diagram-demo                  interactive
//   orvanta-diagram-demo --screenshot F   renders a few frames, saves the window as PNG F, exits
//   orvanta-diagram-demo --ruler          starts with the spectrum's ruler on and both cursors set
//
// Try: navigator buttons (move, zoom, autoscale), left + right button together in a data box
// (ruler on/off), then left / right click for the two cursors; drag the zoom bar's thumb or
// its ends, click beside it, double-click to reset.
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "components/diaxn.h"
#include "components/navi.h"

namespace {

using namespace orv;

constexpr int n_raw = 2048;
constexpr int n_spec = 1024;
constexpr double f_res = 25000.0 / 2048;  // Hz per bin

void setup_raw(TDiaxn& d) {
  d.setObjectName("pia_org");
  d.set_Rahmen(true);
  d.x_Achse().set_Maximum(80);
  d.x_Achse().set_Tickanzahl(3);
  d.x_Achse().set_achslabel("Time [ms]");
  d.y_Achse().set_Minimum(-2500);
  d.y_Achse().set_Maximum(2500);
  d.y_Achse().set_Tickanzahl(9);
  d.y_Achse().set_achslabel("signal amplitude [mV]");
  d.Daten(1).set_visible(true);
  d.Daten(2).set_Color(clLime);
  d.Daten(2).set_visible(true);
  d.set_navx_visibleButtons(0);
  d.set_navy_visible(false);
  for (int s = 1; s <= 2; ++s) {
    d.Daten(s).set_Punktanzahl(n_raw);
    for (int i = 0; i < n_raw; ++i) d.Daten(s).x_values[static_cast<size_t>(i)] = i * 0.04;
  }
}

void setup_spectrum(TDiaxn& d) {
  d.setObjectName("pia_fft");
  d.set_Rahmen(true);
  d.x_Achse().set_Minimum(-3000);
  d.x_Achse().set_Maximum(3000);
  d.x_Achse().set_Tickanzahl(5);
  d.x_Achse().set_achslabel("Frequency [Hz]");
  d.y_Achse().set_Maximum(500);
  d.y_Achse().set_Tickanzahl(4);
  d.y_Achse().set_autoscale(true);
  d.y_Achse().set_achslabel("Doppler amplitude spectrum [mV]");
  d.Daten(1).set_visible(true);
  d.Daten(2).set_Color(clBlack);
  d.Daten(2).set_Breite(2);
  d.Daten(2).set_visible(true);
  const TNavButtonSet zoom = nav_bit(nbInsert) | nav_bit(nbDelete) | nav_bit(nbEdit);
  d.set_navx_visibleButtons(zoom);
  d.set_navy_visibleButtons(zoom);
  for (int s = 1; s <= 2; ++s) {
    d.Daten(s).set_Punktanzahl(n_spec);
    for (int i = 0; i < n_spec; ++i)
      d.Daten(s).x_values[static_cast<size_t>(i)] = (i - n_spec / 2) * f_res;
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::string screenshot;
  bool ruler = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) screenshot = argv[++i];
    if (std::strcmp(argv[i], "--ruler") == 0) ruler = true;  // start with the ruler shown
  }

  QWidget win;
  win.setObjectName("Tfdemo");
  win.setWindowTitle("Orvanta diagram demo");
  auto* lay = new QVBoxLayout(&win);
  auto* raw = new TDiaxn(&win);
  auto* spec = new TDiaxn(&win);
  auto* zoom = new TZoomler(&win);
  auto* status = new QLabel(&win);
  zoom->setFixedHeight(14);
  lay->addWidget(raw, 1);
  lay->addWidget(spec, 1);
  lay->addWidget(zoom);
  lay->addWidget(status);
  setup_raw(*raw);
  setup_spectrum(*spec);

  // The zoom bar chooses the spectrum's frequency window (0 .. 100 % of -F .. +F).
  const double f_lim = n_spec / 2 * f_res;
  auto zoom_to_axis = [=] {
    spec->x_Achse().set_Minimum(-f_lim + zoom->Start() / 100.0 * 2 * f_lim);
    spec->x_Achse().set_Maximum(-f_lim + zoom->Finish() / 100.0 * 2 * f_lim);
    spec->x_Achse().set_autoscale(false);
    spec->draw_if_due();
  };
  zoom->set_Start(100.0 * (f_lim - 3000) / (2 * f_lim));
  zoom->set_Finish(100.0 * (f_lim + 3000) / (2 * f_lim));
  zoom->OnScrolling = [=](TZoomler*) { zoom_to_axis(); };
  zoom->OnZooming = [=](TZoomler*) { zoom_to_axis(); };
  zoom->OnChanged = [=](TZoomler*) { zoom_to_axis(); };
  spec->OnNavXClick = [=](TNavi_n0*, int32_t b, bool& change) {
    status->setText(QString("x bar button %1, changed: %2").arg(b).arg(change ? "yes" : "no"));
  };
  spec->OnNavYClick = [=](TNavi_n0*, int32_t b, bool& change) {
    status->setText(QString("y bar button %1, changed: %2").arg(b).arg(change ? "yes" : "no"));
  };
  // Owner drawing on top of the data: the zero line of the spectrum.
  spec->OnAfterDraw = [](Tdiax_n0* d) {
    d->draw_line(clBlue, 0, d->y_Achse().Minimum(), 0, d->y_Achse().Maximum());
  };

  std::mt19937 rng(7);
  std::normal_distribution<double> noise(0.0, 1.0);
  int frame = 0;
  auto step = [&] {
    const double t = frame * 0.04;
    const double f1 = 180 + 60 * std::sin(t * 0.7);  // Hz, slowly wandering
    for (int i = 0; i < n_raw; ++i) {
      const double ts = i * 0.04e-3;
      raw->Daten(1).y_values[static_cast<size_t>(i)] =
          1800 * std::sin(2 * M_PI * f1 * ts) + 60 * noise(rng);
      raw->Daten(2).y_values[static_cast<size_t>(i)] = 1200 * std::cos(2 * M_PI * f1 * ts);
    }
    raw->draw_if_due();
    raw->draw_line(clBlack, raw->x_Achse().Minimum(), 0, raw->x_Achse().Maximum(), 0);
    const double centre = 900 + 700 * std::sin(t * 0.9);
    for (int i = 0; i < n_spec; ++i) {
      const double f = (i - n_spec / 2) * f_res;
      const double peak = 260 * std::exp(-std::pow((f - centre) / 450, 2));
      const double side = 60 * std::exp(-std::pow((f + 0.6 * centre) / 300, 2));
      const double v = std::abs(peak + side + 8 + 6 * noise(rng));
      spec->Daten(1).y_values[static_cast<size_t>(i)] = v;
      auto& sm = spec->Daten(2).y_values;
      sm[static_cast<size_t>(i)] = i == 0 ? v : 0.8 * sm[static_cast<size_t>(i - 1)] + 0.2 * v;
    }
    spec->draw_if_due();
    ++frame;
  };

  win.resize(900, 700);
  win.show();
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, step);
  timer.start(40);

  if (ruler) {
    // Both buttons switch the ruler on; then a left and a right click place the cursors.
    QWidget* area = spec->drawing_area();
    spec->draw_now();  // lay out first so that the data box has its place
    const QPoint o(spec->placement().databox.left, spec->placement().databox.top);
    auto press = [area](QPoint p, Qt::MouseButton b, Qt::MouseButtons held) {
      QMouseEvent e(QEvent::MouseButtonPress, QPointF(p), area->mapToGlobal(QPointF(p)), b, held,
                    Qt::NoModifier);
      QApplication::sendEvent(area, &e);
    };
    press(o + QPoint(10, 10), Qt::RightButton, Qt::LeftButton | Qt::RightButton);
    press(o + QPoint(spec->x_to_pixel(-800), spec->y_to_pixel(60)), Qt::LeftButton, Qt::LeftButton);
    press(o + QPoint(spec->x_to_pixel(1400), spec->y_to_pixel(260)), Qt::RightButton,
          Qt::RightButton);
  }

  if (!screenshot.empty()) {
    QTimer::singleShot(800, [&] {
      step();
      const bool ok = win.grab().save(QString::fromStdString(screenshot));
      app.exit(ok ? 0 : 1);
    });
  }
  return app.exec();
}
