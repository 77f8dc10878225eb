#pragma once
// The decimal separator the widgets show numbers with: that of the default locale (the system's
// unless the program or a test set another with QLocale::setDefault).

namespace orv {

char ui_decimal_separator();

}  // namespace orv
