#include <cstring>

#include "ops/Ops.h"

namespace zelvar::ops {

ResultText::ResultText(Operation operation, Sink* next)
    : next_(next), endsAtZero_(Describe(operation).textEndsAtZero) {}

io::Failure ResultText::Write(const char* data, std::size_t n) {
  if (ended_) return {};
  if (const void* zero = endsAtZero_ ? std::memchr(data, 0, n) : nullptr) {
    n = static_cast<std::size_t>(static_cast<const char*>(zero) - data);
    ended_ = true;
  }
  length_ += n;
  return next_ != nullptr ? next_->Write(data, n) : io::Failure();
}

bool ResultText::HoldsUntilAccepted() {
  return next_ != nullptr && next_->HoldsUntilAccepted();
}

void ResultText::Accepted() {
  if (next_ != nullptr) next_->Accepted();
}

}  // namespace zelvar::ops
