#pragma once
// Tf_about: the about box ("Info"). Product and version lines from the compiled-in version
// data, the program file's date, the logo and contact block of the current brand, and the
// hidden switch into expert mode (double click on the version line). Links go to the desktop's
// default web browser or mail program, never through a shell.
#include <QDialog>
#include <QImage>
#include <QUrl>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;

namespace orv {

struct MeasurementState;

// The logo of a brand as a widget (the about box's im_logo).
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

class Tf_about : public QDialog {
  Q_OBJECT
 public:
  explicit Tf_about(MeasurementState& st, QWidget* parent = nullptr);

  void FormShow();
  void koennerclick();  // toggles expert mode and closes the box
  void l_firmaMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers keys);
  void b_okClick() { accept(); }
  void web_click();   // the current brand's web label
  void mail_click();  // the current brand's e-mail label

  // The brand shown (0..2).
  int32_t shown_brand() const { return im_logo->brand(); }
  QImage logo_image(int width, int height) const;
  MeasurementState& state() const { return st_; }

  // Hands a link to the desktop; tests replace it. Default: QDesktopServices::openUrl.
  std::function<bool(const QUrl&)> open_url;
  // Runs after the double click switched expert mode (the main window shows its state).
  std::function<void()> on_koenner_changed;

  QLabel* l_produkt;
  QLabel* l_fileversion;
  QLabel* l_description;
  QLabel* l_zeit;
  QLabel* l_firma;
  BrandLogo* im_logo;
  QFrame* p_address;     // the address area the contact panel is centred in
  QFrame* p_contact[3];  // the maker's, the first and the second distributor's
  QLabel* l_web[3];
  QLabel* l_email[3];
  QLabel* l_phone[3];
  QLabel* l_fax[3];
  QLabel* l_address[3];
  QPushButton* b_ok;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void select_brand();
  void fit_size();
  void fill_contact(int32_t brand);

  MeasurementState& st_;
};

// The program's about box (created on first use, owned by the application).
Tf_about& about_box(MeasurementState& st);
void show_about(MeasurementState& st);
// The logo of the current brand, for the main window.
QImage brand_logo(MeasurementState& st, int width, int height);
void destroy_about_box();

// The program file's date and time in the system formats; empty when it cannot be read.
QString program_file_time(const QString& path);

}  // namespace orv
