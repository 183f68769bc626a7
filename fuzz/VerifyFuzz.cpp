// Reading a publisher's text, any bytes: it ends, every digest it finds is well formed (digits of
// its algorithm's length, lower case, on lines of the text), a check of a file asks for what its
// digests need, and a file whose digest is the one digest counted matches.

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "verify/DigestCheck.h"

using namespace zelvar::verify;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Lines end with LF, CR LF, a CR alone or a zero byte (md5sum -z); a UTF-16 text's lines are
  // fewer than its bytes count this way.
  std::size_t lines = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    lines += c == '\n' || c == '\0' || (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
  }
  for (const PublishedDigest& digest : FindDigests(text)) {
    FUZZ_CHECK(!digest.meanings.empty());
    FUZZ_CHECK(1 <= digest.line && digest.line <= digest.lastLine && digest.lastLine <= lines);
    bool first = false;
    for (const Meaning& meaning : digest.meanings) {
      FUZZ_CHECK(meaning.hex.size() == 2 * DigestSize(meaning.algorithm));
      for (char c : meaning.hex)
        FUZZ_CHECK(std::isxdigit(static_cast<unsigned char>(c)) &&
                   !std::isupper(static_cast<unsigned char>(c)));
      FUZZ_CHECK(digest.line <= meaning.line && meaning.lastLine <= digest.lastLine);
      first |= meaning.first;
    }
    FUZZ_CHECK(first);
  }
  const DigestCheck check(text, "dl.iso");
  FUZZ_CHECK(check.Judge({}).verdict() == Verdict::None);
  if (check.counted().size() == 1) {
    const Meaning& meaning = check.counted().front().meanings.front();
    const ComputedDigests computed = {{meaning.algorithm, meaning.hex}};
    FUZZ_CHECK(check.Judge(computed).verdict() == Verdict::Match);
    FUZZ_CHECK(check.More(computed).empty());
  }
  return 0;
}
