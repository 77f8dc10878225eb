#pragma once
// Failures the user is shown as the platform's standard error message: file input/output
// errors while a measurement runs or an export writes. Callers catch them at the user
// interface boundary; they never escape through the event loop.
#include <stdexcept>
#include <string>

namespace orv {

class IoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A stored text that should be a number and is not (settings values).
class ConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace orv
