// The AVX-512 kernel: byte permutes (VBMI) do the alphabet look-ups and the byte moves, and
// byte compression (VBMI2) takes line breaks out of the text. Only the functions marked with
// the target attribute use these instructions, so the file is safe to build for any x86-64.

#include <immintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "base64/Base64.h"
#include "base64/Characters.h"
#include "base64/DecodeLoop.h"
#include "base64/Kernel.h"
#include "kernel/Cpu.h"

// GCC 12 takes the deliberately undefined vector inside its own intrinsics for a mistake.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#define ZELVAR_AVX512 __attribute__((target(ZELVAR_TARGET_AVX512_BASE64)))

namespace zelvar::base64 {

namespace {

// kSpread places the three bytes of group j at positions 4j to 4j + 3 as b1 b0 b2 b1, so each
// 32-bit word holds b0 b1 in its low half and b1 b2 in its high half, where a shift can reach
// every 6-bit field. Entries 64 to 75 do the same for groups 16 to 18 of a line.
alignas(64) constexpr auto kSpread = [] {
  std::array<std::uint8_t, 128> spread{};
  for (int j = 0; j < 19; ++j) {
    spread[4 * j] = static_cast<std::uint8_t>(3 * j + 1);
    spread[4 * j + 1] = static_cast<std::uint8_t>(3 * j);
    spread[4 * j + 2] = static_cast<std::uint8_t>(3 * j + 2);
    spread[4 * j + 3] = static_cast<std::uint8_t>(3 * j + 1);
  }
  return spread;
}();

// kFieldShifts: the bit where each output byte's 6-bit field starts inside its 64-bit word
// after kSpread (fields a b c d of the first group at 10, 4, 22 and 16, the second group 32 on).
constexpr long long kFieldShifts = 0x3036242a1016040a;

// kValues maps the low seven bits of a character to its 6-bit value; CR and LF map to 0x80,
// the only entries with the top bit set, which marks them as line breaks.
alignas(64) constexpr auto kValues = [] {
  std::array<std::uint8_t, 128> values{};
  for (int c = 0; c < 128; ++c) values[c] = IsLineBreak(c) ? 0x80 : kDecodeTable[c] & 63;
  return values;
}();

// kPack gathers the three data bytes of each 32-bit word left by Merge, high byte first, so
// group j lands at bytes 3j to 3j + 2; words 16 to 18 come from the second source. Entries 64
// to 127 do the same but take groups 16 to 18 from words 4 to 6 of the second source, where
// the second of two lines keeps them.
alignas(64) constexpr auto kPack = [] {
  std::array<std::uint8_t, 128> pack{};
  for (int j = 0; j < 19; ++j) {
    for (int k = 0; k < 3; ++k) {
      pack[3 * j + k] = static_cast<std::uint8_t>(4 * j + 2 - k);
      pack[64 + 3 * j + k] = static_cast<std::uint8_t>(4 * j + 2 - k + (j < 16 ? 0 : 16));
    }
  }
  return pack;
}();

// Low is a mask of the n lowest bits, all 64 from n = 64 on.
constexpr std::uint64_t Low(unsigned n) {
  return n >= 64 ? ~0ull : (1ull << n) - 1;
}

ZELVAR_AVX512 inline __m512i Load(const void* table) {
  return _mm512_load_si512(table);
}

// Encode turns the bytes at in, spread by spread, into alphabet characters.
ZELVAR_AVX512 inline __m512i Encode(__m512i in, __m512i spread, __m512i alphabet) {
  __m512i fields = _mm512_multishift_epi64_epi8(_mm512_set1_epi64(kFieldShifts),
                                                _mm512_permutexvar_epi8(spread, in));
  return _mm512_permutexvar_epi8(fields, alphabet);
}

ZELVAR_AVX512 void EncodeLinesAvx512(const std::uint8_t* in, std::size_t lines, char* out) {
  const __m512i alphabet = _mm512_loadu_si512(kAlphabet.data());
  const __m512i spreadHead = Load(kSpread.data()), spreadTail = Load(kSpread.data() + 64);
  const __m512i crlf = _mm512_set1_epi16('\n' << 8 | '\r');
  for (; lines != 0; --lines, in += kLineBytes, out += kLineLength + 2) {
    // The last line is loaded with a mask, so no byte past the input is touched.
    __m512i bytes = lines != 1 ? _mm512_loadu_si512(in) : _mm512_maskz_loadu_epi8(Low(57), in);
    __m512i tail = _mm512_mask_mov_epi8(Encode(bytes, spreadTail, alphabet), 0x3000, crlf);
    _mm512_storeu_si512(out, Encode(bytes, spreadHead, alphabet));
    _mm_mask_storeu_epi8(out + 64, 0x3FFF, _mm512_castsi512_si128(tail));
  }
}

// Values maps 64 characters to their 6-bit values (bytes from 128 to 0) and sets breaks to
// the lanes that hold CR or LF.
ZELVAR_AVX512 inline __m512i Values(__m512i chars, __m512i low, __m512i high, __mmask64* breaks) {
  // A signed compare picks the bytes below 128 on the shuffle port, next to the look-up, which
  // leaves the other port to the sums in Merge.
  __mmask64 ascii = _mm512_cmpge_epi8_mask(chars, _mm512_setzero_si512());
  __m512i values = _mm512_maskz_permutex2var_epi8(ascii, low, chars, high);
  *breaks = _mm512_movepi8_mask(values);
  return values;
}

// Merge joins each four 6-bit values into the 24 bits of their 32-bit word.
ZELVAR_AVX512 inline __m512i Merge(__m512i values) {
  __m512i pairs = _mm512_maddubs_epi16(values, _mm512_set1_epi32(0x01400140));
  return _mm512_madd_epi16(pairs, _mm512_set1_epi32(0x00011000));
}

struct DecodeTables {
  __m512i low, high, pack, packSecond;
};

ZELVAR_AVX512 inline DecodeTables Tables() {
  return {Load(kValues.data()), Load(kValues.data() + 64), Load(kPack.data()),
          Load(kPack.data() + 64)};
}

// Avx512Steps are the steps of DecodeGroupsWith: a line is read as 64 characters and up to 14
// more, two lines share one vector for their ends, and a block is up to 64 characters, from
// which the line breaks are compressed out.
struct Avx512Steps {
  static constexpr bool kLinePairs = true;

  ZELVAR_AVX512 static unsigned DecodeLine(const char* p, const char* end, std::uint8_t* out) {
    const std::size_t avail = static_cast<std::size_t>(end - p);
    if (avail < 76) return kNoLine;
    const DecodeTables t = Tables();
    __mmask64 headBreaks, tailBreaks;
    const __m512i head = Values(_mm512_loadu_si512(p), t.low, t.high, &headBreaks);
    if (headBreaks != 0) return kNoLine;
    const __m512i tailChars = _mm512_maskz_loadu_epi8(avail >= 78 ? 0x3FFF : 0x0FFF, p + 64);
    const __m512i tail = Values(tailChars, t.low, t.high, &tailBreaks);
    if ((tailBreaks & 0x0FFF) != 0) return kNoLine;
    _mm512_mask_storeu_epi8(out, Low(57),
                            _mm512_permutex2var_epi8(Merge(head), t.pack, Merge(tail)));
    return static_cast<unsigned>(tailBreaks >> 12 & 3);
  }

  // DecodeLinePair loads the last 12 characters of the first line and the two after it into
  // lane 0 of one vector, and those of the second line into lane 16, loaded 16 bytes early.
  ZELVAR_AVX512 static unsigned DecodeLinePair(const char* p, const char* end, std::size_t stride,
                                               std::uint8_t* out) {
    if (static_cast<std::size_t>(end - p) < stride + 78) return kNoLine;
    const DecodeTables t = Tables();
    const char* next = p + stride;
    __mmask64 firstBreaks, secondBreaks, tailBreaks;
    const __m512i first = Values(_mm512_loadu_si512(p), t.low, t.high, &firstBreaks);
    const __m512i second = Values(_mm512_loadu_si512(next), t.low, t.high, &secondBreaks);
    const __m512i tailChars =
        _mm512_mask_loadu_epi8(_mm512_maskz_loadu_epi8(0x3FFF, p + 64), 0x3FFFull << 16, next + 48);
    const __m512i tails = Merge(Values(tailChars, t.low, t.high, &tailBreaks));
    if ((firstBreaks | secondBreaks) != 0 || (tailBreaks & 0x0FFF0FFF) != 0) return kNoLine;
    _mm512_mask_storeu_epi8(out, Low(57), _mm512_permutex2var_epi8(Merge(first), t.pack, tails));
    _mm512_mask_storeu_epi8(out + 57, Low(57),
                            _mm512_permutex2var_epi8(Merge(second), t.packSecond, tails));
    return static_cast<unsigned>((tailBreaks >> 12 & 3) | (tailBreaks >> 28 & 3) << 2);
  }

  // DecodeBlock takes 16 groups straight when 64 characters hold no break; otherwise it
  // compresses the breaks out of the characters at hand and takes the whole groups they make.
  ZELVAR_AVX512 static std::size_t DecodeBlock(const char*& p, const char* end, std::size_t groups,
                                               std::uint8_t* out) {
    const DecodeTables t = Tables();
    const std::size_t avail = static_cast<std::size_t>(end - p);
    __mmask64 breaks;
    if (avail >= 64 && groups >= 16) {
      const __m512i head = Values(_mm512_loadu_si512(p), t.low, t.high, &breaks);
      if (breaks == 0) {
        _mm512_mask_storeu_epi8(out, Low(48), _mm512_permutexvar_epi8(t.pack, Merge(head)));
        p += 64;
        return 16;
      }
    }
    const __mmask64 window = Low(static_cast<unsigned>(avail < 64 ? avail : 64));
    const __m512i values = Values(_mm512_maskz_loadu_epi8(window, p), t.low, t.high, &breaks);
    const std::uint64_t kept = window & ~breaks;
    std::size_t take = _mm_popcnt_u64(kept) / 4;
    // Characters before the first break that make 8 or more whole groups end a line: the step
    // stops there, so the next one starts on the next line.
    const unsigned first = static_cast<unsigned>(_tzcnt_u64(breaks & window));
    if (first % 4 == 0 && first >= 32 && first < 64) take = first / 4;
    if (take > groups) take = groups;
    if (take == 0) return 0;
    const __m512i bytes =
        _mm512_permutexvar_epi8(t.pack, Merge(_mm512_maskz_compress_epi8(kept, values)));
    _mm512_mask_storeu_epi8(out, Low(static_cast<unsigned>(3 * take)), bytes);
    p += _tzcnt_u64(_pdep_u64(1ull << (4 * take - 1), kept)) + 1;
    return take;
  }
};

ZELVAR_AVX512 const char* DecodeGroupsAvx512(const char* in, const char* end, std::size_t groups,
                                             std::uint8_t* out) {
  return DecodeGroupsWith<Avx512Steps>(in, end, groups, out);
}

ZELVAR_AVX512 inline __mmask64 LineBreaks(__m512i chars) {
  return _mm512_cmpeq_epi8_mask(chars, _mm512_set1_epi8('\r')) |
         _mm512_cmpeq_epi8_mask(chars, _mm512_set1_epi8('\n'));
}

ZELVAR_AVX512 std::size_t CountLineBreaksAvx512(const char* in, std::size_t n) {
  std::size_t breaks = 0, i = 0;
  for (; i + 64 <= n; i += 64) breaks += _mm_popcnt_u64(LineBreaks(_mm512_loadu_si512(in + i)));
  __mmask64 window = Low(static_cast<unsigned>(n - i));
  return breaks + _mm_popcnt_u64(window & LineBreaks(_mm512_maskz_loadu_epi8(window, in + i)));
}

// Spaces marks the bytes 9 to 13 and 32.
ZELVAR_AVX512 inline __mmask64 Spaces(__m512i chars) {
  return _mm512_cmple_epu8_mask(_mm512_sub_epi8(chars, _mm512_set1_epi8(9)), _mm512_set1_epi8(4)) |
         _mm512_cmpeq_epi8_mask(chars, _mm512_set1_epi8(' '));
}

ZELVAR_AVX512 std::size_t CountSpaceAvx512(const char* in, std::size_t n, std::size_t* breaks) {
  std::size_t spaces = 0, lineBreaks = 0, i = 0;
  for (; i + 64 <= n; i += 64) {
    const __m512i chars = _mm512_loadu_si512(in + i);
    spaces += _mm_popcnt_u64(Spaces(chars));
    lineBreaks += _mm_popcnt_u64(LineBreaks(chars));
  }
  const __mmask64 window = Low(static_cast<unsigned>(n - i));
  const __m512i chars = _mm512_maskz_loadu_epi8(window, in + i);
  *breaks = lineBreaks + _mm_popcnt_u64(window & LineBreaks(chars));
  return spaces + _mm_popcnt_u64(window & Spaces(chars));
}

ZELVAR_AVX512 std::size_t StripSpaceAvx512(char* data, std::size_t n) {
  std::size_t kept = 0, i = 0;
  // A full store at data + kept only reaches bytes already loaded, as kept never passes i.
  for (; i + 64 <= n; i += 64) {
    __m512i chars = _mm512_loadu_si512(data + i);
    __mmask64 keep = ~Spaces(chars);
    _mm512_storeu_si512(data + kept, _mm512_maskz_compress_epi8(keep, chars));
    kept += _mm_popcnt_u64(keep);
  }
  __mmask64 window = Low(static_cast<unsigned>(n - i));
  __m512i chars = _mm512_maskz_loadu_epi8(window, data + i);
  __mmask64 keep = window & ~Spaces(chars);
  std::size_t count = _mm_popcnt_u64(keep);
  _mm512_mask_storeu_epi8(data + kept, Low(static_cast<unsigned>(count)),
                          _mm512_maskz_compress_epi8(keep, chars));
  return kept + count;
}

}  // namespace

const Kernel* Avx512Kernel() {
  static const Kernel kernel{"avx512",           EncodeLinesAvx512,
                             DecodeGroupsAvx512, CountLineBreaksAvx512,
                             CountSpaceAvx512,   StripSpaceAvx512};
  return kernel::HasAvx512Base64() ? &kernel : nullptr;
}

}  // namespace zelvar::base64
