#pragma once
// CollapsePanel: a panel with a header line (button and caption) that folds the panel down to its
// header and opens it again, optionally animated, optionally closing by itself once the mouse has
// left it. Its folded state is stored with the form (Name_collapsed).
#include <QColor>
#include <QFont>
#include <QFrame>
#include <cstdint>

#include "components/stored_control.h"

class QLabel;
class QTimer;
class QToolButton;

namespace orv {

enum class Bevel { none, lowered, raised };

// Height of the folded panel: the header plus the bevel width when a bevel is drawn, plus 3
// with a single border.
int32_t collapsed_panel_height(int32_t header_height, bool has_bevel, int32_t bevel_width,
                               bool single_border);
// Header height for a header font of `font_size` points: 2 * size + 1; 0 without header text.
int32_t collapse_header_height(int32_t font_size, bool has_text);

class CollapsePanel : public QFrame, public StoredControl {
  Q_OBJECT
 public:
  explicit CollapsePanel(QWidget* parent = nullptr, const QString& name = QString(),
                         const QString& caption = QString());

  // The panel's body: put the grouped controls in here (with a layout or placed by hand).
  QWidget* content() const { return content_; }

  bool collapsed() const { return collapsed_; }
  void set_collapsed(bool c);  // collapse or expand when the value changes
  void set_collapse_enabled(bool e);
  void set_collapse_speed(uint8_t s) { speed_ = s; }  // pixels per step; 0 = no animation
  // Closing by itself 1.5 s after the mouse has left it (unless pinned by its button).
  void set_auto_close(bool a);
  void set_header_caption(const QString& c);
  void set_header_color(const QColor& c);
  QString caption() const { return caption_; }  // the panel's own caption
  void set_caption(const QString& c);

  // Panel look: border width inside the outer bevel (of width 1), single border line.
  int32_t borderwidth() const { return border_width_; }
  void set_border_width(int32_t b);
  void set_bevel_outer(Bevel b);
  void set_border_single(bool s);
  // Auto-size: the panel takes the height its content asks for (content with a layout).
  bool autosize() const { return autosize_; }
  void set_autosize(bool a);

  bool pinned() const { return pinned_; }
  int32_t open_height() const { return open_height_; }
  int32_t header_height() const;
  bool header_shown() const;

  void collapse();
  void expand();
  void header_click(QObject* sender);
  // Sets the panel's height (also for a parent layout: it becomes the height the panel asks for).
  void set_panel_height(int32_t h);

  QWidget* header() const { return header_; }
  QToolButton* header_button() const { return button_; }
  QLabel* header_label() const { return label_; }
  QTimer* close_timer() const { return timer_; }

  void load_store(IniFile& ini, bool store, const std::string& section) override;
  void refresh_control() override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // An auto-sized panel whose controls wrap (a WrapLayout inside) is as high as they need at
  // the width it gets; switched on by the panel's owner (other panels keep their one height).
  void set_height_follows_width(bool on) { height_follows_width_ = on; }
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 signals:
  void header_clicked(QObject* sender);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void update_header();
  void relayout();
  int32_t frame_margin() const;
  int32_t natural_height() const;
  bool height_follows_width_ = false;

  QWidget* header_;
  QToolButton* button_;
  QLabel* label_;
  QWidget* content_;
  QTimer* timer_;
  QString caption_, header_caption_;
  QFont header_font_;
  bool collapsed_ = false, collapsed_enabled_ = true, auto_close_ = false, pinned_ = false;
  bool autosize_ = false;
  uint8_t speed_ = 4;
  int32_t open_height_ = 0, saved_border_ = 0, border_width_ = 0;
  int32_t target_height_ = 0;
  Bevel bevel_outer_ = Bevel::raised;
  bool border_single_ = false;
};

}  // namespace orv
