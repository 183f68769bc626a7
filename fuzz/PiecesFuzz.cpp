// The streaming Decoder and Encoder fed in fuzzer-chosen pieces give exactly what Decode and
// Encode give for the whole, refusal included, and keep within the room they ask for; the
// Decoder also when its pieces are read as a file's, which leaves out all white space, and when
// each piece is decoded by a decoder of its own, made from what HeldAfter says the pieces before
// it leave held.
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

// Whole is what Decode gives for the text read under leftOut: all white space taken out of a
// file's text.
base64::Decoded Whole(const char* text, std::size_t count, base64::LeftOut leftOut) {
  std::string words(text, count);
  if (leftOut == base64::LeftOut::WhiteSpace)
    std::erase_if(words, [](char c) { return c == ' ' || (c >= 9 && c <= 13); });
  return base64::Decode(words);
}

// CheckDecoder feeds the text's pieces, read under leftOut, to one decoder.
void CheckDecoder(const std::vector<std::size_t>& lengths, const char* text, std::size_t count,
                  base64::LeftOut leftOut) {
  const base64::Decoded whole = Whole(text, count, leftOut);
  base64::Decoder decoder;
  std::string decoded;
  fuzz::ForEachPiece(lengths, count, [&](std::size_t at, std::size_t n) {
    const auto bytes = Copy(text + at, n);
    const Output out(base64::Decoder::MaxOutput(n));
    out.Take(decoder.Feed(base64::Piece({bytes.get(), n}, leftOut), out.get()), decoded);
  });
  const Output end(3);
  bool ok = false;
  end.Take(decoder.Finish(end.get(), ok), decoded);
  FUZZ_CHECK(ok == whole.ok());
  FUZZ_CHECK(!ok || decoded == whole.bytes());
}

// CheckDecoderApart decodes each piece with a decoder of its own, as the two lanes do.
void CheckDecoderApart(const std::vector<std::size_t>& lengths, const char* text, std::size_t count,
                       base64::LeftOut leftOut) {
  const base64::Decoded whole = Whole(text, count, leftOut);
  base64::Decoder::Held held;
  std::string decoded;
  fuzz::ForEachPiece(lengths, count, [&](std::size_t at, std::size_t n) {
    const auto bytes = Copy(text + at, n);
    const base64::Piece piece({bytes.get(), n}, leftOut);
    const base64::Decoder::Held after = piece.HeldAfter(held);
    base64::Decoder apart(held, at);
    const Output out(base64::Decoder::MaxOutput(n));
    out.Take(apart.Feed(piece, out.get()), decoded);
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
  for (base64::LeftOut leftOut : {base64::LeftOut::LineBreaks, base64::LeftOut::WhiteSpace}) {
    CheckDecoder(lengths, text, bytes.RestSize(), leftOut);
    CheckDecoderApart(lengths, text, bytes.RestSize(), leftOut);
  }
  CheckEncoder(lengths, text, bytes.RestSize());
  return 0;
}
