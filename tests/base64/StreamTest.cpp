#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base64/Base64.h"
#include "support/Support.h"

namespace {

namespace base64 = zelvar::base64;

const std::string kCanary = "########";

// Written calls write with an output of exactly room bytes followed by canaries, expects it to
// keep within them, and returns the bytes it says it wrote.
template <class Write>
std::string Written(std::size_t room, Write write) {
  std::string out(room, '\0');
  out += kCanary;
  const std::size_t wrote = write(out.data());
  EXPECT_LE(wrote, room);
  EXPECT_EQ(out.substr(room), kCanary);
  return out.substr(0, std::min(wrote, room));
}

// InPieces calls take(at, n) for each piece of size bytes cut at cuts (ascending).
template <class Take>
void InPieces(std::size_t size, std::vector<std::size_t> cuts, Take take) {
  cuts.push_back(size);
  std::size_t at = 0;
  for (std::size_t cut : cuts) {
    take(at, cut - at);
    at = cut;
  }
}

std::uint8_t* Bytes(char* out) {
  return reinterpret_cast<std::uint8_t*>(out);
}

// EncodeInPieces feeds bytes to one Encoder cut at cuts, each piece into the room it asks for.
std::string EncodeInPieces(const std::string& bytes, const std::vector<std::size_t>& cuts) {
  base64::Encoder encoder;
  std::string text;
  InPieces(bytes.size(), cuts, [&](std::size_t at, std::size_t n) {
    text += Written(base64::Encoder::MaxOutput(n),
                    [&](char* out) { return encoder.Feed(bytes.data() + at, n, out); });
  });
  return text + Written(6, [&](char* out) { return encoder.Finish(out); });
}

// DecodeInPieces is the same for a Decoder, fed the pieces as they stand or, counted, as a
// file's pieces are: a text with no white space but CR and LF decodes alike either way. Nothing
// when the text is refused.
std::optional<std::string> DecodeInPieces(const std::string& text,
                                          const std::vector<std::size_t>& cuts,
                                          bool counted = false) {
  base64::Decoder decoder;
  std::string bytes;
  InPieces(text.size(), cuts, [&](std::size_t at, std::size_t n) {
    std::string piece = text.substr(at, n);
    bytes += Written(base64::Decoder::MaxOutput(n), [&](char* out) {
      return decoder.Feed(
          counted ? base64::Piece(piece, base64::LeftOut::WhiteSpace) : base64::Piece(piece),
          Bytes(out));
    });
  });
  bool ok = false;
  bytes += Written(3, [&](char* out) { return decoder.Finish(Bytes(out), ok); });
  if (!ok) return std::nullopt;
  return bytes;
}

std::optional<std::string> Whole(const std::string& text) {
  base64::Decoded decoded = base64::Decode(text);
  if (!decoded) return std::nullopt;
  return std::move(decoded).bytes();
}

// RandomCuts cuts n into pieces of 1 to most.
std::vector<std::size_t> RandomCuts(std::size_t n, std::size_t most, std::mt19937& random) {
  std::vector<std::size_t> cuts;
  for (std::size_t at = 1 + random() % most; at < n; at += 1 + random() % most) cuts.push_back(at);
  return cuts;
}

TEST(Base64Encoder, EverySplitIntoThreePiecesGivesTheWholeText) {
  for (std::size_t n : {0u, 1u, 2u, 3u, 4u, 56u, 57u, 58u, 60u, 113u, 114u, 115u, 117u}) {
    const std::string bytes = RandomBytes(n, static_cast<std::uint32_t>(n));
    const std::string whole = base64::Encode(bytes);
    for (std::size_t i = 0; i <= n; ++i) {
      for (std::size_t j = i; j <= n; ++j) {
        ASSERT_EQ(EncodeInPieces(bytes, {i, j}), whole) << n << " bytes cut at " << i << ", " << j;
      }
    }
  }
}

TEST(Base64Encoder, LargePiecesOfAnySizeGiveTheWholeText) {
  std::mt19937 random(3);
  const std::string bytes = RandomBytes(700000, 4);
  const std::string whole = base64::Encode(bytes);
  for (std::size_t most : {5u, 77u, 4000u, 300000u}) {
    EXPECT_EQ(EncodeInPieces(bytes, RandomCuts(bytes.size(), most, random)), whole)
        << "pieces up to " << most;
  }
}

// A text cut at any multiple of 3 bytes and encoded as two parts apart, the second by an encoder
// told how many bytes came before, gives the whole text: mid-line, at a line's end, and far in.
TEST(Base64Encoder, PartsEncodedApartJoinIntoTheWholeText) {
  const std::string bytes = RandomBytes(57 * 4096 * 2 + 5, 8);
  const std::string whole = base64::Encode(bytes);
  for (std::size_t cut : {0u, 3u, 54u, 57u, 60u, 114u, 57u * 19, 57u * 4096, 57u * 4096 * 2 + 3}) {
    base64::Encoder first, second(cut);
    std::string text = Written(base64::Encoder::MaxOutput(cut),
                               [&](char* out) { return first.Feed(bytes.data(), cut, out); });
    text += Written(0, [&](char* out) { return first.Finish(out); });
    const std::size_t rest = bytes.size() - cut;
    text += Written(base64::Encoder::MaxOutput(rest),
                    [&](char* out) { return second.Feed(bytes.data() + cut, rest, out); });
    text += Written(6, [&](char* out) { return second.Finish(out); });
    EXPECT_TRUE(text == whole) << "cut at " << cut;
  }
}

TEST(Base64Decoder, EverySplitIntoThreePiecesGivesWhatDecodeGives) {
  const std::string texts[] = {
      "",
      "\r\n",
      "\n\r\n",
      "YWJj",
      "YWI=",
      "YQ==",
      "====",
      "YQ=j",
      "YQ==YWJj",
      "Y\nW\r\nJ\rj",
      "YWJj\r\nZA==\r\n",
      "\r\nYW\r\nJjYQ\r\n==\r\n\r\n",
      "YWJ",
      "YWJjZ",
      "YWJj\r\nZ\r\n",
      "YWJj=",
      base64::Encode(RandomBytes(58, 1)),
      base64::Encode(RandomBytes(200, 2)),
  };
  for (const std::string& text : texts) {
    const std::optional<std::string> whole = Whole(text);
    for (std::size_t i = 0; i <= text.size(); ++i) {
      for (std::size_t j = i; j <= text.size(); ++j) {
        ASSERT_EQ(DecodeInPieces(text, {i, j}), whole)
            << testing::PrintToString(text) << " cut at " << i << ", " << j;
        ASSERT_EQ(DecodeInPieces(text, {i, j}, true), whole)
            << testing::PrintToString(text) << " counted, cut at " << i << ", " << j;
      }
    }
  }
}

TEST(Base64Decoder, LargePiecesOfAnySizeGiveWhatDecodeGives) {
  std::mt19937 random(5);
  const std::string crlf = base64::Encode(RandomBytes(300000, 6));
  std::string lf;
  for (char c : crlf) {
    if (c != '\r') lf += c;
  }
  std::string unbroken;
  for (char c : lf) {
    if (c != '\n') unbroken += c;
  }
  for (const std::string& text :
       {crlf, lf, crlf + "Q", crlf + "\r\nYQ==\r\n", unbroken, unbroken + "YQ="}) {
    const std::optional<std::string> whole = Whole(text);
    for (std::size_t most : {7u, 78u, 5000u, 1u << 20}) {
      for (bool counted : {false, true}) {
        EXPECT_EQ(DecodeInPieces(text, RandomCuts(text.size(), most, random), counted), whole)
            << text.size() << " characters in pieces up to " << most
            << (counted ? ", counted" : "");
      }
    }
  }
}

// DecodeApart decodes each piece of text, read under leftOut, with a decoder of its own, made from
// what HeldAfter says the pieces before it leave held, as two threads would; it checks that each
// decoder then holds what HeldAfter said. Nothing when the text is refused.
std::optional<std::string> DecodeApart(const std::string& text,
                                       const std::vector<std::size_t>& cuts,
                                       base64::LeftOut leftOut) {
  base64::Decoder::Held held;
  std::string bytes;
  InPieces(text.size(), cuts, [&](std::size_t at, std::size_t n) {
    std::string bytesOfPiece = text.substr(at, n);
    const base64::Piece piece(bytesOfPiece, leftOut);
    const base64::Decoder::Held after = piece.HeldAfter(held);
    base64::Decoder decoder(held, at);
    bytes += Written(base64::Decoder::MaxOutput(n),
                     [&](char* out) { return decoder.Feed(piece, Bytes(out)); });
    EXPECT_TRUE(decoder.held() == after) << "piece at " << at << " of " << n;
    held = after;
  });
  base64::Decoder last(held, text.size());
  bool ok = false;
  bytes += Written(3, [&](char* out) { return last.Finish(Bytes(out), ok); });
  if (!ok) return std::nullopt;
  return bytes;
}

TEST(Base64Decoder, PiecesDecodedApartGiveWhatDecodeGives) {
  const std::vector<std::string> texts = {
      "",
      "\r\n",
      "YQ==",
      "YWJj",
      "Y\nW\r\nJ\rj",
      "YWJj\r\nZA==\r\n",
      "AB=C",
      "YWJ",
      "YWJjZ",
      "\r\nYW\r\nJjYQ\r\n==\r\n\r\n",
      " YW\tJj\r\n\v\f ZA==\n",
      "YW Jj Z",
      base64::Encode(RandomBytes(58, 7)),
  };
  for (const std::string& text : texts) {
    std::string words = text;
    std::erase_if(words, [](char c) { return c == ' ' || (c >= 9 && c <= 13); });
    for (const auto& [leftOut, whole] : {std::pair{base64::LeftOut::LineBreaks, Whole(text)},
                                         std::pair{base64::LeftOut::WhiteSpace, Whole(words)}}) {
      for (std::size_t i = 0; i <= text.size(); ++i) {
        for (std::size_t j = i; j <= text.size(); ++j) {
          for (std::size_t k = j; k <= text.size(); k += 3) {
            ASSERT_EQ(DecodeApart(text, {i, j, k}, leftOut), whole)
                << testing::PrintToString(text) << " cut at " << i << ", " << j << ", " << k
                << (leftOut == base64::LeftOut::WhiteSpace ? ", as a file's" : "");
          }
        }
      }
    }
  }
  std::mt19937 random(8);
  const std::string large = base64::Encode(RandomBytes(100000, 9)) + "\r\n";
  for (std::size_t most : {5u, 78u, 40000u}) {
    for (base64::LeftOut leftOut : {base64::LeftOut::LineBreaks, base64::LeftOut::WhiteSpace})
      EXPECT_EQ(DecodeApart(large, RandomCuts(large.size(), most, random), leftOut), Whole(large));
  }
}

}  // namespace
