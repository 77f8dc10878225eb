#pragma once
// Helpers of the widget tests: a locale with a chosen decimal separator, for the test's length.
#include <QLocale>

namespace orv::test {

class ScopedLocale {
 public:
  explicit ScopedLocale(const QLocale& l) : saved_(QLocale()) { QLocale::setDefault(l); }
  ~ScopedLocale() { QLocale::setDefault(saved_); }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

 private:
  QLocale saved_;
};

inline QLocale comma_locale() {
  return QLocale(QLocale::German, QLocale::Germany);
}
inline QLocale point_locale() {
  return QLocale(QLocale::English, QLocale::UnitedStates);
}

}  // namespace orv::test
