#pragma once
// One data series of a diagram: fixed value arrays written directly by the owner, the point
// count and drawing range, and the look (colour, width, pen style, line style). No Qt in here.
#include <array>
#include <cstdint>
#include <functional>

namespace orv {

// Colours as 0xRRGGBB (the same value Qt's QRgb carries without alpha).
using TColor = uint32_t;
constexpr TColor clRed = 0xFF0000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clBlack = 0x000000;
constexpr TColor clGray = 0x808080;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clAqua = 0x00FFFF;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clPurple = 0x800080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clBlue = 0x0000FF;

enum class Tdiagrammart { Linien = 0, Balken = 1, Beides = 2 };
enum class Tlinienstyle { Linie = 0, Punkt = 1, LuP = 2 };
enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

constexpr int32_t series_capacity = 16385;  // entries of x_values / y_values
constexpr int32_t series_max_points = 16383;

class TDaten {
 public:
  TDaten() = default;
  virtual ~TDaten() = default;
  TDaten(const TDaten&) = delete;
  TDaten& operator=(const TDaten&) = delete;

  // Fired by the look setters (Color, visible, lineStyle, Style, Breite); the diagram hooks
  // its layout here. The count and range setters do not fire.
  std::function<void(TDaten*)> OnChange;

  TColor Color() const { return color_; }
  bool visible() const { return visible_; }
  int32_t Breite() const { return breite_; }
  uint16_t Punktanzahl() const { return punktanzahl_; }
  uint16_t startp() const { return startp_; }
  uint16_t stopp() const { return stopp_; }
  uint16_t Drawfak() const { return drawfak_; }
  TPenStyle Style() const { return style_; }
  Tlinienstyle lineStyle() const { return line_style_; }

  void set_Color(TColor v);
  void set_visible(bool v);
  void set_Breite(int32_t v);       // <= 0 -> 1, > 5 -> 5
  void set_Punktanzahl(int32_t v);  // min(v, 16383); startp := 0, stopp := count
  void set_startp(int32_t v);
  void set_stopp(int32_t v);    // min(v, Punktanzahl)
  void set_Drawfak(int32_t v);  // max(1, v)
  void set_Style(TPenStyle v);
  void set_lineStyle(Tlinienstyle v);

  // Punktanzahl 0 and all values 0; startp and stopp stay.
  void clear();
  // Index of the first point below Punktanzahl whose x value is greater than x.
  int32_t get_xpos(double x) const;

  std::array<double, series_capacity> x_values{};
  std::array<double, series_capacity> y_values{};

 private:
  void changed() {
    if (OnChange) OnChange(this);
  }
  TColor color_ = clRed;
  bool visible_ = false;
  int32_t breite_ = 1;
  uint16_t punktanzahl_ = 0;
  uint16_t startp_ = 0;
  uint16_t stopp_ = 0;
  uint16_t drawfak_ = 1;
  TPenStyle style_ = TPenStyle::psSolid;
  Tlinienstyle line_style_ = Tlinienstyle::Linie;
};

// The name the diagram instantiates the series under; adds nothing.
using TDatenX = TDaten;

}  // namespace orv
