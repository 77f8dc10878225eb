// Drawing cost of the diagram control: a data draw (cached background, two 2048-point line
// series, no layout change) and, separately, a draw with the layout pass (measuring, placing,
// axes, grid and frame).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cmath>
#include <cstdlib>

#include "components/diaxn.h"

namespace {

using namespace orv;

void fill(TDiaxn& d, double phase) {
  for (int s = 1; s <= 2; ++s) {
    TDaten& ser = d.Daten(s);
    for (int i = 0; i < 2048; ++i) {
      ser.x_values[static_cast<size_t>(i)] = i * 0.04;
      ser.y_values[static_cast<size_t>(i)] =
          2000 * std::sin(i * 0.05 * s + phase) + 300 * std::sin(i * 0.9);
    }
  }
}

void setup(TDiaxn& d) {
  d.resize(800, 400);
  d.set_Rahmen(true);
  d.x_Achse().set_Maximum(82);
  d.y_Achse().set_Minimum(-2500);
  d.y_Achse().set_Maximum(2500);
  d.y_Achse().set_Tickanzahl(9);
  d.x_Achse().set_achslabel("Time [ms]");
  d.y_Achse().set_achslabel("signal amplitude [mV]");
  for (int s = 1; s <= 2; ++s) {
    d.Daten(s).set_visible(true);
    d.Daten(s).set_Punktanzahl(2048);
  }
  d.Daten(2).set_Color(clLime);
  fill(d, 0);
  d.draw_now();
}

void BM_DrawNowData(benchmark::State& state) {
  TDiaxn d;
  setup(d);
  double phase = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fill(d, phase += 0.1);
    state.ResumeTiming();
    d.draw_now();
  }
  state.counters["layouts"] = static_cast<double>(d.layout_count());
  state.counters["box_w"] = d.datenboxwidth();
  state.counters["box_h"] = d.datenboxheight();
}
BENCHMARK(BM_DrawNowData)->Unit(benchmark::kMicrosecond);

void BM_DrawNowWithLayout(benchmark::State& state) {
  TDiaxn d;
  setup(d);
  for (auto _ : state) {
    d.set_layout_changed();
    d.draw_now();
  }
}
BENCHMARK(BM_DrawNowWithLayout)->Unit(benchmark::kMicrosecond);

void BM_DrawNowDataWidePen(benchmark::State& state) {
  TDiaxn d;
  setup(d);
  d.Daten(1).set_Breite(2);
  d.Daten(2).set_Breite(2);
  d.draw_now();
  for (auto _ : state) d.draw_now();
}
BENCHMARK(BM_DrawNowDataWidePen)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
