#pragma once

#include <cerrno>
#include <string>
#include <system_error>

namespace zelvar::io {

// LastError is errno as an error code.
inline std::error_code LastError() {
  return {errno, std::generic_category()};
}

// ErrnoInContext is a category of errno values met in one known situation: the reason is told
// with the situation's words around it ("cannot hold the result back: No space left on device"),
// and a code compares equal to the bare errno value.
class ErrnoInContext : public std::error_category {
 public:
  ErrnoInContext(const char* name, const char* before, const char* after)
      : name_(name), before_(before), after_(after) {}
  const char* name() const noexcept override { return name_; }
  std::string message(int value) const override {
    return before_ + std::generic_category().message(value) + after_;
  }
  std::error_condition default_error_condition(int value) const noexcept override {
    return {value, std::generic_category()};
  }

 private:
  const char* name_;
  const char* before_;
  const char* after_;
};

// PartlyWritten is error, an errno value, met while a result was copied into an existing file:
// its message says that the file may be partly written, and it compares equal to error's errno.
// Any other code already says more, and is given as it is.
inline std::error_code PartlyWritten(const std::error_code& error) {
  static const ErrnoInContext category("partly written", "", "; the file may be partly written");
  if (error.category() != std::generic_category()) return error;
  return {error.value(), category};
}

}  // namespace zelvar::io
