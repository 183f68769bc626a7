// The AVX2 kernel: nibble look-ups with byte shuffles map between bytes and characters, 24
// bytes or 32 characters at a time. Only the functions marked with the target attribute use
// these instructions, so the file is safe to build for any x86-64.

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "base64/Base64.h"
#include "base64/Characters.h"
#include "base64/DecodeLoop.h"
#include "base64/Kernel.h"
#include "kernel/Cpu.h"

#define ZELVAR_AVX2 __attribute__((target(ZELVAR_TARGET_AVX2_BASE64)))

namespace zelvar::base64 {

namespace {

// Decoding looks a character up by its two nibbles. Row h of the table holds the characters
// 16h to 16h + 15; within one row the alphabet's characters differ from their values by one
// offset, except those worth 63, which come out right when treated as outside the alphabet.
struct NibbleTables {
  // rowClass[h] & columnClasses[l] is non-zero for the characters 16h + l that decode as
  // character + offset[h]; bit 7 is set for CR and LF alone.
  std::array<std::uint8_t, 16> rowClass{}, columnClasses{}, offset{};
};

constexpr std::uint8_t kBreakClass = 0x80;

constexpr NibbleTables MakeNibbleTables() {
  NibbleTables t;
  std::array<std::uint16_t, 16> columns{};  // the columns decoded by offset, per row
  int classes = 0;
  for (int h = 0; h < 8; ++h) {
    int first = -1;
    for (int l = 0; l < 16; ++l) {
      int c = 16 * h + l;
      if (kDecodeTable[c] >= 63) continue;
      if (first < 0) first = c;
      if (kDecodeTable[c] - c != kDecodeTable[first] - first) throw "no single offset";
      columns[h] |= static_cast<std::uint16_t>(1 << l);
    }
    if (first < 0) continue;
    t.offset[h] = static_cast<std::uint8_t>(kDecodeTable[first] - first);
    int same = 0;
    while (columns[same] != columns[h]) ++same;
    t.rowClass[h] = same == h ? static_cast<std::uint8_t>(1 << classes++) : t.rowClass[same];
  }
  if (classes > 7) throw "too many classes";
  for (int h = 0; h < 8; ++h) {
    for (int l = 0; l < 16; ++l) {
      if (columns[h] >> l & 1) t.columnClasses[l] |= t.rowClass[h];
    }
  }
  t.rowClass['\r' >> 4] |= kBreakClass;
  t.columnClasses['\r' & 15] |= kBreakClass;
  t.columnClasses['\n' & 15] |= kBreakClass;
  return t;
}

static_assert('\r' >> 4 == 0 && '\n' >> 4 == 0, "both breaks sit in row 0");
constexpr NibbleTables kNibbles = MakeNibbleTables();

// kEncodeOffsets: what to add to a 6-bit value to reach its character, indexed by the class
// Characters computes: 0 for 0-25, 1 for 26-51, then one class per value from 52 on.
constexpr auto kEncodeOffsets = [] {
  std::array<std::uint8_t, 16> offsets{};
  for (int k = 0; k < 14; ++k) {
    int value = k == 0 ? 0 : k == 1 ? 26 : 50 + k;
    offsets[k] = static_cast<std::uint8_t>(kAlphabet[value] - value);
  }
  return offsets;
}();

// kPackShuffles[m] moves the bytes of an 8-byte chunk whose bits are set in m to the front.
constexpr auto kPackShuffles = [] {
  std::array<std::uint64_t, 256> shuffles{};
  for (int m = 0; m < 256; ++m) {
    int to = 0;
    for (int i = 0; i < 8; ++i) {
      if (m >> i & 1) shuffles[m] |= static_cast<std::uint64_t>(i) << (8 * to++);
    }
  }
  return shuffles;
}();

ZELVAR_AVX2 inline __m256i Broadcast(const std::array<std::uint8_t, 16>& table) {
  return _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

ZELVAR_AVX2 inline __m256i LoadTwo(const std::uint8_t* low, const std::uint8_t* high) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

// Fields spreads the first 12 bytes of each 16-byte lane, placed by spread as b1 b0 b2 b1 per
// group, into one 6-bit value per byte.
ZELVAR_AVX2 inline __m256i Fields(__m256i in, __m256i spread) {
  __m256i words = _mm256_shuffle_epi8(in, spread);
  // Fields a and c: shift right 10 and 6 within their 16-bit halves; b and d: left 4 and 8.
  __m256i ac = _mm256_mulhi_epu16(_mm256_and_si256(words, _mm256_set1_epi32(0x0FC0FC00)),
                                  _mm256_set1_epi32(0x04000040));
  __m256i bd = _mm256_mullo_epi16(_mm256_and_si256(words, _mm256_set1_epi32(0x003F03F0)),
                                  _mm256_set1_epi32(0x01000010));
  return _mm256_or_si256(ac, bd);
}

// Characters maps 6-bit values to the alphabet.
ZELVAR_AVX2 inline __m256i Characters(__m256i values, __m256i offsets) {
  __m256i klass = _mm256_subs_epu8(values, _mm256_set1_epi8(51));
  klass = _mm256_sub_epi8(klass, _mm256_cmpgt_epi8(values, _mm256_set1_epi8(25)));
  return _mm256_add_epi8(values, _mm256_shuffle_epi8(offsets, klass));
}

ZELVAR_AVX2 void EncodeLinesAvx2(const std::uint8_t* in, std::size_t lines, char* out) {
  const __m256i offsets = Broadcast(kEncodeOffsets);
  const __m256i spread = _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10,  //
                                          1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
  // The last 9 bytes of a line sit at the end of a 16-byte load at byte 41, inside the line.
  const __m256i spreadTail =
      _mm256_setr_epi8(8, 7, 9, 8, 11, 10, 12, 11, 14, 13, 15, 14, 0, 0, 0, 0,  //
                       8, 7, 9, 8, 11, 10, 12, 11, 14, 13, 15, 14, 0, 0, 0, 0);
  for (; lines != 0; --lines, in += kLineBytes, out += kLineLength + 2) {
    __m256i first = Characters(Fields(LoadTwo(in, in + 12), spread), offsets);
    __m256i second = Characters(Fields(LoadTwo(in + 24, in + 36), spread), offsets);
    __m256i third = Characters(Fields(LoadTwo(in + 41, in + 41), spreadTail), offsets);
    __m128i tail = _mm_insert_epi16(_mm256_castsi256_si128(third), '\n' << 8 | '\r', 6);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), first);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), second);
    // 14 bytes as two overlapping 8-byte stores, so nothing past the line is written.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 64), tail);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 70), _mm_srli_si128(tail, 6));
  }
}

struct DecodeTables {
  __m256i rowClass, columnClasses, offset;
};

// Values maps 32 characters to their 6-bit values (bytes from 128 to 0, other bytes outside
// the alphabet to 63) and returns in breaks a bit per CR or LF.
ZELVAR_AVX2 inline __m256i Values(__m256i chars, const DecodeTables& t, std::uint32_t* breaks) {
  __m256i row = _mm256_and_si256(_mm256_srli_epi16(chars, 4), _mm256_set1_epi8(15));
  // A shuffle index with its top bit set gives 0, so bytes from 128 are in no class.
  __m256i klass = _mm256_and_si256(_mm256_shuffle_epi8(t.rowClass, row),
                                   _mm256_shuffle_epi8(t.columnClasses, chars));
  *breaks = static_cast<std::uint32_t>(_mm256_movemask_epi8(klass));
  __m256i outside = _mm256_cmpeq_epi8(klass, _mm256_setzero_si256());
  __m256i values =
      _mm256_or_si256(_mm256_add_epi8(chars, _mm256_shuffle_epi8(t.offset, row)), outside);
  return _mm256_and_si256(values, _mm256_shuffle_epi8(_mm256_set1_epi8(63), chars));
}

// Bytes decodes 32 values into 24 bytes at the front, in two 12-byte halves per lane joined.
ZELVAR_AVX2 inline __m256i Bytes(__m256i values) {
  __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
  __m256i words = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
  __m256i lanes = _mm256_shuffle_epi8(
      words, _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,  //
                              2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
  return _mm256_permutevar8x32_epi32(lanes, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
}

ZELVAR_AVX2 inline void Store24(std::uint8_t* out, __m256i bytes) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(bytes));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_extracti128_si256(bytes, 1));
}

// LineValues: the values of a line's 76 characters and the 4 after them, with a bit per break
// among the first 64 (headBreaks) and among the last 16 (tailBreaks).
struct LineValues {
  __m256i first, second, tail;
  std::uint64_t headBreaks;
  std::uint32_t tailBreaks;
};

// MapLine reads the 80 characters at p.
ZELVAR_AVX2 inline LineValues MapLine(const char* p, const DecodeTables& t) {
  LineValues line;
  std::uint32_t firstBreaks, secondBreaks;
  line.first = Values(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), t, &firstBreaks);
  line.second =
      Values(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)), t, &secondBreaks);
  line.tail =
      Values(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 64))), t,
             &line.tailBreaks);
  line.tailBreaks &= 0xFFFF;
  line.headBreaks = firstBreaks | std::uint64_t{secondBreaks} << 32;
  return line;
}

// StoreLine writes the 57 bytes of a line; each store's spare bytes fall where the next store
// writes, and the last writes 9 exactly.
ZELVAR_AVX2 inline void StoreLine(const LineValues& line, std::uint8_t* out) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), Bytes(line.first));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 24), Bytes(line.second));
  __m128i last = _mm256_castsi256_si128(Bytes(line.tail));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 48), last);
  out[56] = static_cast<std::uint8_t>(_mm_extract_epi8(last, 8));
}

ZELVAR_AVX2 inline DecodeTables Tables() {
  return {Broadcast(kNibbles.rowClass), Broadcast(kNibbles.columnClasses),
          Broadcast(kNibbles.offset)};
}

// Avx2Steps are the steps of DecodeGroupsWith: a line is read as 80 characters, a block as 32.
struct Avx2Steps {
  static constexpr bool kLinePairs = false;

  ZELVAR_AVX2 static unsigned DecodeLine(const char* p, const char* end, std::uint8_t* out) {
    if (end - p < 80) return kNoLine;
    const LineValues line = MapLine(p, Tables());
    if (line.headBreaks != 0 || (line.tailBreaks & 0x0FFF) != 0) return kNoLine;
    StoreLine(line, out);
    return line.tailBreaks >> 12 & 3;
  }

  // DecodeBlock takes the whole groups before the first break among 32 characters; the spare
  // bytes stored past them are written again by the groups that follow.
  ZELVAR_AVX2 static std::size_t DecodeBlock(const char*& p, const char* end, std::size_t groups,
                                             std::uint8_t* out) {
    if (groups < 8 || end - p < 32) return 0;
    std::uint32_t breaks;
    const __m256i values =
        Values(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), Tables(), &breaks);
    const std::size_t take = breaks == 0 ? 8 : __builtin_ctz(breaks) / 4;
    if (take != 0) Store24(out, Bytes(values));
    p += 4 * take;
    return take;
  }
};

ZELVAR_AVX2 const char* DecodeGroupsAvx2(const char* in, const char* end, std::size_t groups,
                                         std::uint8_t* out) {
  return DecodeGroupsWith<Avx2Steps>(in, end, groups, out);
}

ZELVAR_AVX2 inline std::uint32_t LineBreaks(const char* in) {
  __m256i chars = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
  __m256i breaks = _mm256_or_si256(_mm256_cmpeq_epi8(chars, _mm256_set1_epi8('\r')),
                                   _mm256_cmpeq_epi8(chars, _mm256_set1_epi8('\n')));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(breaks));
}

ZELVAR_AVX2 std::size_t CountLineBreaksAvx2(const char* in, std::size_t n) {
  std::size_t breaks = 0, i = 0;
  for (; i + 32 <= n; i += 32) breaks += _mm_popcnt_u32(LineBreaks(in + i));
  for (; i < n; ++i) breaks += IsLineBreak(static_cast<unsigned char>(in[i]));
  return breaks;
}

// Spaces marks the bytes 9 to 13 and 32 among 32 characters.
ZELVAR_AVX2 inline __m256i Spaces(__m256i chars) {
  __m256i from9 = _mm256_sub_epi8(chars, _mm256_set1_epi8(9));
  return _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_min_epu8(from9, _mm256_set1_epi8(4)), from9),
                         _mm256_cmpeq_epi8(chars, _mm256_set1_epi8(' ')));
}

ZELVAR_AVX2 std::size_t CountSpaceAvx2(const char* in, std::size_t n, std::size_t* breaks) {
  std::size_t spaces = 0, i = 0;
  *breaks = 0;
  for (; i + 32 <= n; i += 32) {
    __m256i chars = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
    spaces += _mm_popcnt_u32(static_cast<std::uint32_t>(_mm256_movemask_epi8(Spaces(chars))));
    *breaks += _mm_popcnt_u32(LineBreaks(in + i));
  }
  for (; i < n; ++i) {
    spaces += IsSpace(static_cast<unsigned char>(in[i]));
    *breaks += IsLineBreak(static_cast<unsigned char>(in[i]));
  }
  return spaces;
}

ZELVAR_AVX2 std::size_t StripSpaceAvx2(char* data, std::size_t n) {
  std::size_t kept = 0, i = 0;
  // Each 8-byte store at data + kept only reaches bytes already loaded, as kept never passes
  // the chunk's start.
  for (; i + 32 <= n; i += 32) {
    __m256i chars = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
    std::uint32_t keep = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(Spaces(chars)));
    if (keep == ~0u) {
      if (kept != i) _mm256_storeu_si256(reinterpret_cast<__m256i*>(data + kept), chars);
      kept += 32;
      continue;
    }
    __m128i halves[2] = {_mm256_castsi256_si128(chars), _mm256_extracti128_si256(chars, 1)};
    for (int chunk = 0; chunk < 4; ++chunk) {
      unsigned bits = keep >> (8 * chunk) & 0xFF;
      __m128i eight = chunk & 1 ? _mm_srli_si128(halves[chunk / 2], 8) : halves[chunk / 2];
      __m128i order = _mm_cvtsi64_si128(static_cast<long long>(kPackShuffles[bits]));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(data + kept), _mm_shuffle_epi8(eight, order));
      kept += _mm_popcnt_u32(bits);
    }
  }
  for (; i < n; ++i) {
    data[kept] = data[i];
    kept += !IsSpace(static_cast<unsigned char>(data[i]));
  }
  return kept;
}

}  // namespace

const Kernel* Avx2Kernel() {
  static const Kernel kernel{"avx2",         EncodeLinesAvx2, DecodeGroupsAvx2, CountLineBreaksAvx2,
                             CountSpaceAvx2, StripSpaceAvx2};
  return kernel::HasAvx2Base64() ? &kernel : nullptr;
}

}  // namespace zelvar::base64
