#pragma once

// A failure as it travels from where it happened to the user, and the one way it is told: every
// layer that fails (io, ops, the front ends) gives this type, with what it is told of filled in
// where that is known, and both front ends word it through FailureText.

#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace zelvar::io {

// QuotedName is name as a message tells it, quoted as the shell would read it back where it
// needs to be: "in.b64" as it is, 'a b' and 'a'$'\n''b' quoted, so that a failure stays one line
// whatever the name holds. Characters past ASCII are kept where the user's locale prints them.
std::string QuotedName(std::string_view name);

// Subject is what a failure is told of: a file's name, quoted when it is told, or a label the
// user knows ("input", "standard output"), told as it is.
struct Subject {
  enum class Kind { Name, Label };
  Kind kind = Kind::Label;
  std::string text;

  static Subject Name(std::string name) { return {Kind::Name, std::move(name)}; }
  static Subject Label(std::string label) { return {Kind::Label, std::move(label)}; }
};

// Failure is one failure: its subject and its reason, an error code (an errno value, or one of
// the categories that give a reason no errno value names) or, where no code says it, a text (what
// a library threw). An empty failure, which converts to false, is no failure.
struct Failure {
  Subject subject;
  std::error_code error;
  std::string text;  // the reason when error is empty

  Failure() = default;
  Failure(Subject what, const std::error_code& why) : subject(std::move(what)), error(why) {}
  Failure(Subject what, std::string why) : subject(std::move(what)), text(std::move(why)) {}
  // A failure passes through every piece's work, nearly always empty: made out of line, its
  // copies and its end cost the work a call, not a copy of the strings' code at every return.
  Failure(const Failure& other);
  Failure(Failure&& other) noexcept;
  Failure& operator=(const Failure& other);
  Failure& operator=(Failure&& other) noexcept;
  ~Failure();
  explicit operator bool() const { return error || !text.empty(); }
};

// FileFailure is error told of the file name; nothing when there is no error, and then the name
// is not copied.
Failure FileFailure(const std::string& name, const std::error_code& error);

// FailureText is failure as every message tells it: "SUBJECT: reason", a name quoted
// (QuotedName), a label as it is.
std::string FailureText(const Failure& failure);

}  // namespace zelvar::io
