// Decode against the reference decoder on any text: the same bytes, or a refusal exactly where
// the reference refuses, and never more bytes than DecodedSizeBound.

#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "ReferenceDecoder.h"
#include "base64/Base64.h"

namespace base64 = zelvar::base64;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> expected = fuzz::ReferenceDecode(text);
  const base64::Decoded decoded = base64::Decode(text);
  FUZZ_CHECK(decoded.ok() == expected.has_value());
  FUZZ_CHECK(decoded.bytes() == expected.value_or(""));
  FUZZ_CHECK(decoded.bytes().size() <= base64::DecodedSizeBound(size));
  FUZZ_CHECK(base64::DecodedSizeBound(size) ==
             static_cast<std::uint64_t>(static_cast<unsigned __int128>(size) * 3 / 4));
  return 0;
}
