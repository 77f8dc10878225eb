#include "windows/measurement_plot.h"

#include <QFont>

#include "components/diaxn.h"

namespace orv {

void setup_measurement_plot(TDiaxn& d) {
  d.set_Color(clWhite);
  QFont f(QStringLiteral("Sans Serif"));
  f.setPixelSize(10);
  d.set_x_Achse_Font(f);
  d.set_y_Achse_Font(f);
  d.set_Rand(5);
  d.set_interval(0);
  d.set_AlignDia(TAlign::alClient);
  d.set_Rahmen(true);
  for (int n = 1; n <= 10; ++n) d.Daten(n).set_visible(false);
  d.x_Achse().set_Gitterlinien(true);
  d.y_Achse().set_Gitterlinien(true);
}

}  // namespace orv
