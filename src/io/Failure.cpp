/*
 * Turns an error code and a file name into a Failure, and later words any Failure as one message,
 * subject first and then reason.
 */
#include "io/Failure.h"

namespace zelvar::io {

Failure::Failure(const Failure& other) = default;
Failure::Failure(Failure&& other) noexcept = default;
Failure& Failure::operator=(const Failure& other) = default;
Failure& Failure::operator=(Failure&& other) noexcept = default;
Failure::~Failure() = default;

Failure FileFailure(const std::string& name, const std::error_code& error) {
  return error ? Failure(Subject::Name(name), error) : Failure();
}

std::string FailureText(const Failure& failure) {
  const Subject& subject = failure.subject;
  std::string text = subject.kind == Subject::Kind::Name ? QuotedName(subject.text) : subject.text;
  text += ": ";
  // A nonzero code wins over text; a default-made Failure has neither, so it comes out as just ":
  // ".
  text += failure.error ? failure.error.message() : failure.text;
  return text;
}

}  // namespace zelvar::io
