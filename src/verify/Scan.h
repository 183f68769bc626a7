#pragma once

// What the folder's parts share: the algorithms and the words that name them, the text made
// plain, and the reading of a text into digests and what is set aside.

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "verify/DigestCheck.h"

namespace zelvar::verify {

// Candidates is the algorithms a digest of size bytes may be when the text names none, the
// commonest first: never one checked only where named (BLAKE3, CRC32, GOST).
std::vector<Algorithm> Candidates(std::size_t size);
// ByLength tells whether a digest's length alone may stand for algorithm: false for those checked
// only where a text names them.
bool ByLength(Algorithm algorithm);
// Stronger tells whether a match of a is worth more than one of b, so that a judgement names the
// strongest digest it rests on: a CRC32 below MD5, BLAKE3 beside SHA-256.
bool Stronger(Algorithm a, Algorithm b);

// Spelled is word in lower case without hyphens and underscores, and without a "sum" or "sums"
// after it ("sha256sum", "SHA256SUMS", "b2sum").
std::string Spelled(std::string_view word);

// Naming is what a word names: algorithms checked here, or the name of one that is not.
struct Naming {
  std::set<Algorithm> checked;
  std::string_view notChecked;
  bool Names() const { return !checked.empty() || !notChecked.empty(); }
};
// NameOf is what word names: "SHA-256", "sha256sum", "SHA2-256", "SHA3" (each SHA-3), "b2sum"
// or "BLAKE2b" (BLAKE2b-512), in any case, are checked; "BLAKE3", "XXH128", "RIPEMD-160" and
// the like are named but not checked; any other word names nothing.
Naming NameOf(std::string_view word);
// Named is the algorithms checked here that word names.
std::set<Algorithm> Named(std::string_view word);
// IdWord is what word, beside a run of digits, says it is when that is no digest of a file
// ("commit", "fingerprint", "ETag", "btih", "uuid", ...); strong, where given, is set to whether
// it says so from anywhere among the words before the digits.
std::optional<Aside> IdWord(std::string_view word, bool* strong = nullptr);

// Unescaped is part of a URL with its percent escapes ("%20") undone; a "%" before no two
// hexadecimal digits stays.
std::string Unescaped(std::string_view part);

// PlainText is text in UTF-8: a UTF-16 text (with its byte-order mark, or told by its zero
// bytes) made UTF-8; any other text as it is.
std::string PlainText(std::string_view text);

// Scan is what a text holds: its digests, and the runs set aside.
struct Scan {
  std::vector<PublishedDigest> digests;
  std::vector<SetAside> aside;
};
Scan ScanText(std::string_view text);

}  // namespace zelvar::verify
