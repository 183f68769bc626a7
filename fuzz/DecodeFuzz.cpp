// Base64Decode against the reference decoder on any text: the same bytes and count, never more
// than the size query, and nothing written past the count (a refused text writes nothing).

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "Base64.h"
#include "FuzzCheck.h"
#include "ReferenceDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  const std::optional<std::string> expected = fuzz::ReferenceDecode(std::string_view(text, size));

  const std::size_t query = Base64Decode(nullptr, size, nullptr);
  FUZZ_CHECK(query == static_cast<std::size_t>(static_cast<unsigned __int128>(size) * 3 / 4));
  char probe;
  FUZZ_CHECK(Base64Decode(text, size, nullptr) == query);
  FUZZ_CHECK(Base64Decode(nullptr, size, &probe) == query);

  std::size_t characters = 0;
  for (std::size_t i = 0; i < size; ++i) characters += text[i] != '\r' && text[i] != '\n';
  FUZZ_CHECK(Base64CharacterCount(text, size) == characters);

  // Two canaries, so that a stray write of a canary's own value cannot hide.
  constexpr std::size_t kSlack = 64;
  for (const unsigned char canary : {0xA5, 0x5A}) {
    std::unique_ptr<unsigned char[]> out(new unsigned char[query + kSlack]);
    std::memset(out.get(), canary, query + kSlack);
    const std::size_t got = Base64Decode(text, size, out.get());
    const std::size_t want = expected ? expected->size() : 0;
    FUZZ_CHECK(got == want);
    FUZZ_CHECK(got <= query);
    FUZZ_CHECK(std::memcmp(out.get(), expected ? expected->data() : "", got) == 0);
    for (std::size_t i = got; i < query + kSlack; ++i) FUZZ_CHECK(out[i] == canary);
  }
  return 0;
}
