#pragma once

// Base64 text in the one form the whole program uses: the RFC 4648 alphabet with "=" as pad,
// cut into lines of 76 characters separated by CR LF, no CR LF after the last line. The decoder
// reads that form back and is lenient with text from elsewhere. Nothing here keeps state
// between calls or opens a file; the one global is the process's choice of kernel, made once.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace zelvar::base64 {

// kAlphabet: the character at position v stands for the 6-bit value v.
inline constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// kLineLength: characters on every line but the last (19 groups of 4); kLineBytes: the bytes
// that make one such line.
inline constexpr std::size_t kLineLength = 76;
inline constexpr std::size_t kLineBytes = 57;

// kDecodeTable: each alphabet character maps to its position; every other byte below 128 maps
// to 0xFF (so it decodes as 63, its low six bits); bytes from 128 to 255 map to 0.
inline constexpr std::array<std::uint8_t, 256> kDecodeTable = [] {
  std::array<std::uint8_t, 256> table{};
  for (int c = 0; c < 128; ++c) table[c] = 0xFF;
  for (int v = 0; v < 64; ++v) table[static_cast<unsigned char>(kAlphabet[v])] = v;
  return table;
}();

// kRefusal says why the decoder refuses a text, whose rule leaves out only its line breaks;
// kFileRefusal says why it refuses a file's text, whose rule leaves out all white space. The
// batch mode and the window show them.
inline constexpr std::string_view kRefusal =
    "not valid Base64 (its length without line breaks is not a multiple of 4)";
inline constexpr std::string_view kFileRefusal =
    "not valid Base64 (its length without white space is not a multiple of 4)";

// EncodedSize is the number of characters the encoding of n bytes takes, line breaks included.
std::uint64_t EncodedSize(std::uint64_t n);

// DecodedSizeBound is an upper bound of the bytes a text of n characters decodes to.
std::uint64_t DecodedSizeBound(std::uint64_t n);

// EncodeTo writes the encoding of the n bytes at in to out, which has room for EncodedSize(n)
// characters, and returns that count. No terminator is written.
std::size_t EncodeTo(const void* in, std::size_t n, char* out);

// Encode is the encoding of every byte of bytes, zero bytes included.
std::string Encode(std::string_view bytes);

// Encoder encodes bytes that arrive in pieces of any sizes into exactly the text Encode gives
// for the whole: groups and lines continue across pieces.
class Encoder {
 public:
  Encoder() = default;
  // Encoder(before) carries on a text whose first before bytes, a multiple of 3, are encoded
  // elsewhere: its output follows theirs, so that parts of one text can be encoded apart.
  explicit Encoder(std::uint64_t before) : groups_(before / 3) {}
  // MaxOutput is the most characters one Feed of n bytes writes.
  static std::size_t MaxOutput(std::size_t n);
  // Feed encodes what it can of the next n bytes into out and returns the characters written;
  // up to two bytes wait for the next piece.
  std::size_t Feed(const void* in, std::size_t n, char* out);
  // Finish writes the text's end (the last group with its pads), at most 6 characters; the
  // encoder is then ready for a new text.
  std::size_t Finish(char* out);

 private:
  std::uint8_t carry_[2] = {};
  std::size_t carried_ = 0;
  std::uint64_t groups_ = 0;  // groups written so far
};

// Decoded is a decode's outcome: the bytes, or a refusal (kRefusal says why).
class Decoded {
 public:
  static Decoded Bytes(std::string bytes) { return Decoded(std::move(bytes), false); }
  static Decoded Refused() { return Decoded({}, true); }
  bool ok() const { return !refused_; }
  explicit operator bool() const { return ok(); }
  // bytes is the decoded bytes; empty for a refusal.
  const std::string& bytes() const& { return bytes_; }
  std::string&& bytes() && { return std::move(bytes_); }

 private:
  Decoded(std::string bytes, bool refused) : bytes_(std::move(bytes)), refused_(refused) {}
  std::string bytes_;
  bool refused_;
};

// Decode decodes text. CR and LF are ignored wherever they stand; any other byte below 128
// outside the alphabet counts as 63 and any byte from 128 as 0; "=" as third or fourth character
// of the last group drops the byte it would end. A text whose length without CR and LF is not a
// multiple of 4 is refused.
Decoded Decode(std::string_view text);

// LeftOut is what a decode leaves out of the text it reads: its line breaks (CR and LF), wherever
// they stand, or all its white space (9 to 13 and 32), so that it decodes as its words joined
// together. kRefusal and kFileRefusal tell a refusal under each.
enum class LeftOut { LineBreaks, WhiteSpace };

// Characters is the length of text when leftOut is left out: what must be a multiple of 4.
std::size_t Characters(std::string_view text, LeftOut leftOut);

class Piece;

// Decoder decodes a text that arrives in pieces into exactly the bytes Decode gives for the
// whole text, in one pass, without knowing the text's length up front: it holds back the last
// complete group until it knows whether that group ends the text.
class Decoder {
 public:
  // Held is what a decoder holds back between pieces: the last characters of the text so far
  // that it has not decoded, at most four (a group cut by a piece's end, or a whole one that may
  // be the text's last).
  struct Held {
    char characters[4] = {};
    std::size_t n = 0;
    friend bool operator==(const Held&, const Held&) = default;
  };

  Decoder() = default;
  // Decoder(held, before) goes on with a text whose first before bytes are decoded elsewhere:
  // held is what a decoder fed those bytes would hold back (see Piece::HeldAfter). So the pieces of
  // one text can be decoded apart, each as soon as what is held before it is known. before also
  // tells when the kernels race, as it would for one decoder fed the whole text.
  Decoder(const Held& held, std::uint64_t before);

  // held is what the decoder holds now.
  Held held() const;

  // MaxOutput is the most bytes one Feed of a piece of n bytes writes.
  static std::size_t MaxOutput(std::size_t n);
  // Feed decodes what it can of the next piece into out and returns the bytes written.
  std::size_t Feed(const Piece& piece, std::uint8_t* out);
  // Finish decodes the held last group into out (at most 3 bytes) and returns the count, or
  // false in ok when the text is refused; then the bytes written so far are not the text's.
  // The decoder is then ready for a new text.
  std::size_t Finish(std::uint8_t* out, bool& ok);

 private:
  char carry_[4] = {};  // characters not yet decoded: a cut group or a held one
  std::size_t carried_ = 0;
  std::uint64_t fed_ = 0;  // bytes fed so far, which tell when to choose a kernel
};

// Piece is the next bytes of a text, made ready for a Decoder under a rule of what is left out:
// every piece of a text goes through one, whether one decoder takes them all or each its own.
class Piece {
 public:
  Piece() = default;
  // Piece(text) is a piece of a text that leaves out its line breaks, as it stands; the decoder
  // counts its characters as it decodes it, and its bytes must outlive the piece.
  explicit Piece(std::string_view text) : data_(text.data()), n_(text.size()) {}
  // Piece(bytes, leftOut) is a piece of a text read under leftOut. Its characters are counted
  // now where all white space is left out, and bytes that hold white space other than CR and LF
  // lose it in place, so that what is decoded is bytes' front; the bytes must outlive the piece.
  Piece(std::span<char> bytes, LeftOut leftOut);

  // text is what the decoder reads of the piece: the bytes as they stand or as they were
  // stripped.
  std::string_view text() const { return {data_, n_}; }

  // HeldAfter is what a decoder that holds before holds once fed this piece: known from the
  // count and the piece's last characters, before and without decoding it.
  Decoder::Held HeldAfter(const Decoder::Held& before) const;

 private:
  friend class Decoder;
  // kUncounted stands for a count of characters the decoder makes itself.
  static constexpr std::size_t kUncounted = ~std::size_t{0};
  const char* data_ = nullptr;
  std::size_t n_ = 0;
  std::size_t characters_ = kUncounted;  // the bytes that are not CR or LF
};

}  // namespace zelvar::base64
