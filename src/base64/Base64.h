#pragma once

// Base64 text in the one form the whole program uses: the RFC 4648 alphabet with "=" as pad,
// cut into lines of 76 characters separated by CR LF, no CR LF after the last line. The decoder
// reads that form back and is lenient with text from elsewhere. The unit keeps no state.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

// Base64Alphabet: the character at position v stands for the 6-bit value v. Only positions 0 to
// 63 are read; the terminator is there only because it is a string literal.
inline constexpr char Base64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Base64LineLength: characters on every line but the last (19 groups of 4).
inline constexpr std::size_t Base64LineLength = 76;

// Base64ReadSize: the piece size the file encoder was specified to read in. Files are now read
// into one buffer sized from the file, so it only documents the original piece size.
inline constexpr std::size_t Base64ReadSize = 256;

// Base64DecodeTable: each alphabet character maps to its position; every other byte below 128
// maps to 0xFF (so it decodes as 63, its low six bits); bytes from 128 to 255 map to 0.
inline constexpr std::array<std::uint8_t, 256> Base64DecodeTable = [] {
  std::array<std::uint8_t, 256> table{};
  for (int c = 0; c < 128; ++c) table[c] = 0xFF;
  for (int v = 0; v < 64; ++v) table[static_cast<unsigned char>(Base64Alphabet[v])] = v;
  return table;
}();

// Base64Encode writes the encoding of length bytes at input, and one zero byte after it, to
// output, and returns the number of bytes that takes (S). With a null input or output it writes
// nothing and only returns S, so the caller can size the output.
std::size_t Base64Encode(const void* input, std::size_t length, char* output);

// Base64EncodeText is the encoding of every byte of text, without the terminating zero.
std::string Base64EncodeText(const std::string& text);

// Base64EncodeFile is the encoding of the named file's bytes, or the empty string when the file
// cannot be opened or read to its end; error, when given, receives the reason (or is cleared),
// which tells such a failure from an empty file. Linux streams have no text mode, so binary
// false reads the bytes as they are, like true.
std::string Base64EncodeFile(const std::string& fileName, bool binary,
                             std::error_code* error = nullptr);

// Base64Decode decodes count characters at text into output and returns the number of bytes
// written. CR and LF are ignored wherever they stand; any other byte below 128 outside the
// alphabet counts as 63 and any byte from 128 as 0; "=" as third or fourth character of the last
// group drops the byte it would end. A text whose length without CR and LF is not a multiple of
// 4 is refused: 0 is returned and output is untouched. With a null text or output it returns
// 3 * count / 4, an upper bound of what a real call with the same count writes.
std::size_t Base64Decode(const char* text, std::size_t count, void* output);

// Base64CharacterCount is the number of the count characters at text that are not CR or LF:
// the decoder refuses a text exactly when this is not a multiple of 4.
std::size_t Base64CharacterCount(const char* text, std::size_t count);

// Base64PieceDecoder decodes a text that arrives in pieces into exactly the bytes Base64Decode
// gives for the whole text, given the whole text's character count (without CR and LF) up
// front. The caller refuses a text whose count is not a multiple of 4 before feeding it.
class Base64PieceDecoder {
 public:
  explicit Base64PieceDecoder(std::size_t characters) : left_(characters) {}

  // Feed decodes the next n characters (CR and LF are skipped) and returns how many bytes it
  // wrote to output, which must have room for 3 * (n + 3) / 4 bytes. Characters past the count
  // given at construction are ignored.
  std::size_t Feed(const char* piece, std::size_t n, void* output);

  // Done tells whether every character of the count has been fed.
  bool Done() const { return left_ == 0; }

 private:
  std::size_t left_;    // characters not yet fed
  char carry_[4] = {};  // the start of a group that the last piece cut
  std::size_t carried_ = 0;
};

// Base64StripSpace removes every white-space byte (9 to 13 and 32) from the n bytes at data,
// keeping the order of the rest, and returns how many remain.
std::size_t Base64StripSpace(char* data, std::size_t n);
