// Base64PieceDecoder fed in fuzzer-chosen pieces gives exactly Base64Decode's bytes for the
// whole text, keeps within the room it asks for, and ignores characters past its count.
//
// Input: one byte n (0 to 7), n piece lengths of one byte each (used in turn, again and again),
// then the text.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Base64.h"
#include "FuzzCheck.h"

namespace {

// FeedOne feeds n characters from an exactly sized heap copy (so an over-read shows), into an
// output of exactly the room Feed promises to keep within, followed by a canary.
std::size_t FeedOne(Base64PieceDecoder& decoder, const char* piece, std::size_t n,
                    std::string& decoded) {
  std::unique_ptr<char[]> copy(new char[n]);
  if (n != 0) std::memcpy(copy.get(), piece, n);
  const std::size_t room = 3 * (n + 3) / 4;
  constexpr std::size_t kSlack = 16;
  std::unique_ptr<unsigned char[]> out(new unsigned char[room + kSlack]);
  std::memset(out.get(), 0xA5, room + kSlack);
  const std::size_t got = decoder.Feed(copy.get(), n, out.get());
  FUZZ_CHECK(got <= room);
  for (std::size_t i = room; i < room + kSlack; ++i) FUZZ_CHECK(out[i] == 0xA5);
  decoded.append(reinterpret_cast<const char*>(out.get()), got);
  return got;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Bytes bytes(data, size);
  std::vector<std::size_t> lengths(bytes.Take() % 8);
  for (std::size_t& length : lengths) length = bytes.Take();
  const char* text = reinterpret_cast<const char*>(bytes.Rest());
  const std::size_t count = bytes.RestSize();

  const std::size_t characters = Base64CharacterCount(text, count);
  if (characters % 4 != 0) return 0;  // the caller refuses such a text before feeding it
  std::string whole(Base64Decode(nullptr, count, nullptr), '\0');
  whole.resize(Base64Decode(text, count, whole.data()));

  Base64PieceDecoder decoder(characters);
  std::string decoded;
  // Lengths that are all zero would never reach the end: the text then goes in one piece.
  const bool cut = std::any_of(lengths.begin(), lengths.end(), [](std::size_t n) { return n != 0; });
  for (std::size_t at = 0, i = 0; at < count; ++i) {
    const std::size_t n = cut ? std::min(lengths[i % lengths.size()], count - at) : count - at;
    FeedOne(decoder, text + at, n, decoded);
    at += n;
  }
  FUZZ_CHECK(decoder.Done());
  FUZZ_CHECK(decoded == whole);
  // Characters past the count change nothing.
  FUZZ_CHECK(FeedOne(decoder, "QUJD\r\nRA==", 10, decoded) == 0);
  return 0;
}
