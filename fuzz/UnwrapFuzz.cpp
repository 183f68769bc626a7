// Recognising a pasted text, any bytes: it ends; a text with no wrapping is handed on as the very
// bytes given, its note empty only when the decoder reads every character as it stands; what a
// wrapping gives is Base64 the decoder accepts, and the byte count its note gives is the count
// the decode yields.

#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "base64/Base64.h"
#include "unwrap/Unwrap.h"

using namespace zelvar;

namespace {

// CountInNote is the number before " byte(s) decoded" in a note, or -1 where there is none.
long long CountInNote(std::string_view note) {
  const std::size_t end = note.rfind(" byte");
  if (end == std::string_view::npos || !note.ends_with(" decoded")) return -1;
  const std::size_t begin = note.rfind(' ', end - 1) + 1;
  long long n = 0;
  for (char c : note.substr(begin, end - begin)) {
    if (c != ',') n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view pasted(reinterpret_cast<const char*>(data), size);
  const unwrap::Unwrapped unwrapped = unwrap::Unwrap(pasted);
  const std::string_view text = unwrapped.text();
  if (unwrapped.kind() == unwrap::Wrapping::None) {
    FUZZ_CHECK(text.data() == pasted.data() && text.size() == pasted.size());
    if (unwrapped.note().empty()) {
      for (unsigned char c : pasted) {
        FUZZ_CHECK(c < 0x80 &&
                   (base64::kDecodeTable[c] < 64 || c == '\r' || c == '\n' || c == '='));
      }
    }
    return 0;
  }
  FUZZ_CHECK(!unwrapped.note().empty());
  for (unsigned char c : text) {
    FUZZ_CHECK(c < 0x80 && (base64::kDecodeTable[c] < 64 || c == '\r' || c == '\n' || c == '='));
  }
  const base64::Decoded decoded = base64::Decode(text);
  FUZZ_CHECK(decoded.ok());
  const long long count = CountInNote(unwrapped.note());
  FUZZ_CHECK(count < 0 || static_cast<std::uint64_t>(count) == decoded.bytes().size());
  return 0;
}
