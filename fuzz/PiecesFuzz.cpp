// The streaming Decoder and Encoder fed in fuzzer-chosen pieces give exactly what Decode and
// Encode give for the whole, refusal included, and keep within the room they ask for; the
// Decoder also when told each piece's count of characters through FeedCounted, and when each
// piece is decoded by a decoder of its own, made from what HeldAfter says the pieces before it
// leave held.
//
// Input: one byte n (0 to 7), n piece lengths of one byte each (used in turn, again and again),
// then the text, which is also encoded as bytes.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "base64/Base64.h"

namespace {

namespace base64 = zelvar::base64;

constexpr std::size_t kSlack = 16;
constexpr unsigned char kCanary = 0xA5;

// Output is room bytes followed by canaries that must survive the write into it.
class Output {
 public:
  explicit Output(std::size_t room) : block_(new unsigned char[room + kSlack]), room_(room) {
    std::memset(block_.get(), kCanary, room + kSlack);
  }
  unsigned char* get() const { return block_.get(); }
  // Take checks the canaries and the count written, and appends what was written to to.
  void Take(std::size_t wrote, std::string& to) const {
    FUZZ_CHECK(wrote <= room_);
    for (std::size_t i = room_; i < room_ + kSlack; ++i) FUZZ_CHECK(block_[i] == kCanary);
    to.append(reinterpret_cast<const char*>(block_.get()), wrote);
  }

 private:
  std::unique_ptr<unsigned char[]> block_;
  std::size_t room_;
};

// Copy is an exactly sized heap copy of n bytes, so that a read past them shows.
std::unique_ptr<char[]> Copy(const char* bytes, std::size_t n) {
  std::unique_ptr<char[]> copy(new char[n]);
  if (n != 0) std::memcpy(copy.get(), bytes, n);
  return copy;
}

// Characters counts the bytes of a piece that are not CR or LF.
std::size_t Characters(const char* piece, std::size_t n) {
  return static_cast<std::size_t>(
      std::count_if(piece, piece + n, [](char c) { return c != '\r' && c != '\n'; }));
}

// CheckDecoder feeds the text with Feed or, counted, with FeedCounted and each piece's count of
// characters that are not CR or LF.
void CheckDecoder(const std::vector<std::size_t>& lengths, const char* text, std::size_t count,
                  bool counted) {
  const base64::Decoded whole = base64::Decode(std::string_view(text, count));
  base64::Decoder decoder;
  std::string decoded;
  fuzz::ForEachPiece(lengths, count, [&](std::size_t at, std::size_t n) {
    const auto piece = Copy(text + at, n);
    const Output out(base64::Decoder::MaxOutput(n));
    const std::size_t characters = Characters(piece.get(), n);
    out.Take(counted ? decoder.FeedCounted(piece.get(), n, characters, out.get())
                     : decoder.Feed(piece.get(), n, out.get()),
             decoded);
  });
  const Output end(3);
  bool ok = false;
  end.Take(decoder.Finish(end.get(), ok), decoded);
  FUZZ_CHECK(ok == whole.ok());
  FUZZ_CHECK(!ok || decoded == whole.bytes());
}

// CheckDecoderApart decodes each piece with a decoder of its own, as the two lanes do.
void CheckDecoderApart(const std::vector<std::size_t>& lengths, const char* text,
                       std::size_t count) {
  const base64::Decoded whole = base64::Decode(std::string_view(text, count));
  base64::Decoder::Held held;
  std::string decoded;
  fuzz::ForEachPiece(lengths, count, [&](std::size_t at, std::size_t n) {
    const auto piece = Copy(text + at, n);
    const std::size_t characters = Characters(piece.get(), n);
    const base64::Decoder::Held after =
        base64::Decoder::HeldAfter(held, piece.get(), n, characters);
    base64::Decoder apart(held, at);
    const Output out(base64::Decoder::MaxOutput(n));
    out.Take(apart.FeedCounted(piece.get(), n, characters, out.get()), decoded);
    FUZZ_CHECK(apart.held() == after);
    held = after;
  });
  base64::Decoder last(held, count);
  const Output end(3);
  bool ok = false;
  end.Take(last.Finish(end.get(), ok), decoded);
  FUZZ_CHECK(ok == whole.ok());
  FUZZ_CHECK(!ok || decoded == whole.bytes());
}

void CheckEncoder(const std::vector<std::size_t>& lengths, const char* bytes, std::size_t count) {
  base64::Encoder encoder;
  std::string encoded;
  fuzz::ForEachPiece(lengths, count, [&](std::size_t at, std::size_t n) {
    const auto piece = Copy(bytes + at, n);
    const Output out(base64::Encoder::MaxOutput(n));
    out.Take(encoder.Feed(piece.get(), n, reinterpret_cast<char*>(out.get())), encoded);
  });
  const Output end(6);
  end.Take(encoder.Finish(reinterpret_cast<char*>(end.get())), encoded);
  FUZZ_CHECK(encoded == base64::Encode(std::string_view(bytes, count)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Bytes bytes(data, size);
  std::vector<std::size_t> lengths(bytes.Take() % 8);
  for (std::size_t& length : lengths) length = bytes.Take();
  const char* text = reinterpret_cast<const char*>(bytes.Rest());
  CheckDecoder(lengths, text, bytes.RestSize(), false);
  CheckDecoder(lengths, text, bytes.RestSize(), true);
  CheckDecoderApart(lengths, text, bytes.RestSize());
  CheckEncoder(lengths, text, bytes.RestSize());
  return 0;
}
