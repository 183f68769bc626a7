#pragma once

// Recognising what people paste to be decoded: the Base64 inside a data: URL, a PEM block, a mail
// part, an HTTP Basic header, quotes or a JSON string, URL-safe and unpadded Base64, and the two
// readable parts of a JWT. Unwrap gives the Base64 text to decode in place of the pasted one and
// a note that says in words what was read; the decode itself stays the codec's. Pure: no Qt, no
// files, no state.
//
// A text with no wrapping is handed on exactly as it is, and the decoder's lenient rule holds for
// it; the note then counts the characters that rule reads as something else. A clean Base64 text
// costs one fast pass over its bytes and no copy, whatever its size.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zelvar::unwrap {

// Wrapping is what the pasted text was recognised as.
enum class Wrapping {
  None,      // no wrapping: the text itself is decoded
  Unpadded,  // standard Base64 whose "=" padding was left off
  UrlSafe,   // Base64 with "-" and "_" for "+" and "/", padded or not
  Quoted,    // Base64 in double or single quotes, a JSON string's escapes read
  DataUrl,   // data:[type][;param]*;base64,payload
  Pem,       // -----BEGIN LABEL----- ... -----END LABEL-----, the first such block
  MailPart,  // headers with Content-Transfer-Encoding: base64, a blank line, the body
  Basic,     // [Proxy-]Authorization: Basic token, or Basic token
  Jwt,       // header.payload.signature, URL-safe segments
};

// Unwrapped is Unwrap's answer. Its text may be a part of the pasted text itself, so that text
// must outlive it.
class Unwrapped {
 public:
  Unwrapped(Wrapping kind, std::string_view slice, std::string note)
      : kind_(kind), slice_(slice), note_(std::move(note)) {}
  Unwrapped(Wrapping kind, std::string rewritten, std::string note)
      : kind_(kind), rewritten_(std::move(rewritten)), note_(std::move(note)) {}

  Wrapping kind() const { return kind_; }
  // text is the Base64 text to decode: the pasted text itself for Wrapping::None, its wrapped
  // part where that needs no change, else the part rewritten into the standard alphabet with
  // padding and without white space. For a JWT it is the Base64 of "header: " and the header's
  // JSON, a line feed, "payload: " and the payload's JSON, so that one decode gives the two
  // named parts and "save" keeps exactly what was shown.
  std::string_view text() const { return rewritten_ ? std::string_view(*rewritten_) : slice_; }
  // note says what was read, or nothing for a clean Base64 text with no wrapping.
  const std::string& note() const { return note_; }

 private:
  Wrapping kind_;
  std::string_view slice_;
  std::optional<std::string> rewritten_;
  std::string note_;
};

// Unwrap recognises the wrapping of pasted, the text as the window's source memo gives it (UTF-8
// bytes). Time and extra memory are linear in its size, and nothing is copied for a text with
// no wrapping.
Unwrapped Unwrap(std::string_view pasted);

// GroupedCount writes n with a comma between groups of three digits: "12,345".
std::string GroupedCount(unsigned long long n);

}  // namespace zelvar::unwrap
