// Recognising a pasted text, any bytes: it ends; a text with no wrapping nor Base64 found in its
// structure is handed on as the very bytes given, saying nothing only when the decoder reads
// every character as it stands; what a wrapping or a structure gives is Base64 the decoder
// accepts, and the byte count it tells is the count the decode yields.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "base64/Base64.h"
#include "unwrap/Unwrap.h"

using namespace zelvar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view pasted(reinterpret_cast<const char*>(data), size);
  const unwrap::Unwrapped unwrapped = unwrap::Unwrap(pasted);
  const std::string_view text = unwrapped.text();
  if (unwrapped.kind() == unwrap::Wrapping::None) {
    FUZZ_CHECK(text.data() == pasted.data() && text.size() == pasted.size());
    if (!unwrapped.findings().Says()) {
      for (unsigned char c : pasted) {
        FUZZ_CHECK(c < 0x80 &&
                   (base64::kDecodeTable[c] < 64 || c == '\r' || c == '\n' || c == '='));
      }
    }
    return 0;
  }
  FUZZ_CHECK(unwrapped.findings().Says());
  // Several values are named, each of them; one value chosen of several is one of them.
  FUZZ_CHECK((unwrapped.kind() == unwrap::Wrapping::Values) ==
             (unwrapped.findings().names.size() >= 2));
  for (unsigned char c : text) {
    FUZZ_CHECK(c < 0x80 && (base64::kDecodeTable[c] < 64 || c == '\r' || c == '\n' || c == '='));
  }
  const base64::Decoded decoded = base64::Decode(text);
  FUZZ_CHECK(decoded.ok());
  const std::optional<std::uint64_t> count = unwrapped.findings().bytes;
  FUZZ_CHECK(!count || *count == decoded.bytes().size());
  return 0;
}
