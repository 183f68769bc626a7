#include <string>

#include "base64/Base64.h"
#include "ops/Ops.h"

namespace zelvar::ops {

namespace {

// Reason is a category of one reason that no errno value names; its one code is 1.
class Reason : public std::error_category {
 public:
  Reason(const char* name, std::string_view text) : name_(name), text_(text) {}
  const char* name() const noexcept override { return name_; }
  std::string message(int) const override { return std::string(text_); }

 private:
  const char* name_;
  std::string_view text_;
};

}  // namespace

std::error_code Refused(bool file) {
  static const Reason text("base64 refusal", base64::kRefusal);
  static const Reason ofFile("base64 refusal of a file", base64::kFileRefusal);
  return {1, file ? ofFile : text};
}

std::error_code Changed() {
  static const Reason category("changed source", "has changed since the result was made");
  return {1, category};
}

}  // namespace zelvar::ops
