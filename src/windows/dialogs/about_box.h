#pragma once
// AboutBox: the about box ("Info"). Product and version lines from the compiled-in version
// data, the program file's date, the logo and contact block of the current brand, and the
// hidden switch into expert mode (double click on the version line). Links go to the desktop's
// default web browser or mail program, never through a shell.
#include <QDialog>
#include <QUrl>
#include <functional>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;

namespace orv {

struct MeasurementState;

// The logo of a brand as a widget (the about box's logo_widget).
class BrandLogo : public QWidget {
  Q_OBJECT
 public:
  explicit BrandLogo(QWidget* parent = nullptr);
  void set_brand(int32_t brand);
  int32_t brand() const { return brand_; }
  QSize sizeHint() const override { return QSize(120, 100); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int32_t brand_ = 0;
};

class AboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit AboutBox(MeasurementState& st, QWidget* parent = nullptr);

  void on_show();
  void on_version_label_double_clicked();  // toggles expert mode and closes the box
  void on_company_label_pressed(Qt::MouseButton button, Qt::KeyboardModifiers keys);
  void on_ok_button_clicked() { accept(); }
  void web_click();   // the current brand's web label
  void mail_click();  // the current brand's e-mail label

  // The brand shown (0..2).
  int32_t shown_brand() const { return logo_widget->brand(); }
  MeasurementState& state() const { return st_; }

  // Hands a link to the desktop; tests replace it. Default: QDesktopServices::openUrl.
  std::function<bool(const QUrl&)> open_url;
  // Runs after the double click switched expert mode (the main window shows its state).
  std::function<void()> on_expert_mode_changed;

  QLabel* product_label;
  QLabel* file_version_label;
  QLabel* description_label;
  QLabel* file_time_label;
  QLabel* company_label;
  BrandLogo* logo_widget;
  QFrame* address_panel;      // the address area the contact panel is centred in
  QFrame* contact_panels[3];  // the maker's, the first and the second distributor's
  QLabel* web_labels[3];
  QLabel* email_labels[3];
  QLabel* phone_labels[3];
  QLabel* fax_labels[3];
  QLabel* address_labels[3];
  QPushButton* ok_button;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void select_brand();
  void fit_size();
  void fill_contact(int32_t brand);

  MeasurementState& st_;
  // Where the box stood when it was last closed; it opens there again.
  std::optional<QRect> last_place_;
};

// The program's about box (created on first use, owned by the application).
AboutBox& about_box(MeasurementState& st);
void show_about(MeasurementState& st);
void destroy_about_box();

// The program file's date and time in the system formats; empty when it cannot be read.
QString program_file_time(const QString& path);

}  // namespace orv
