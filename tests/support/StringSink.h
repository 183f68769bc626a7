#pragma once

#include <string>

#include "ops/Ops.h"

namespace testing_support {

// StringSink keeps the bytes of a result in a string.
class StringSink : public zelvar::ops::Sink {
 public:
  zelvar::io::Failure Write(const char* data, std::size_t n) override {
    bytes.append(data, n);
    return {};
  }
  std::string bytes;
};

}  // namespace testing_support
