#include "unwrap/Unwrap.h"

#include "unwrap/Looks.h"
#include "unwrap/Outside.h"
#include "unwrap/Structure.h"
#include "unwrap/Wrappings.h"

namespace zelvar::unwrap {

Unwrapped Unwrap(std::string_view pasted) {
  const Outside outside = CountOutside(pasted);
  if (outside.Count() == 0) {
    // Clean Base64: only its padding may be missing. Every wrapping holds a character outside the
    // alphabet, so none is looked for.
    if (outside.symbols % 4 >= 2) {
      if (std::optional<Unwrapped> bare = Bare(pasted)) return std::move(*bare);
    }
    if (std::optional<Findings> looks = CleanLooks(pasted, outside))
      return Unwrapped(pasted, *looks);
    return Unwrapped(pasted, Findings{});
  }
  // Quotes first, for what stands in them may be any other wrapping.
  for (auto recognise : {Quoted, DataUrl, Basic, Jwt, Pem, MailPart, Bare}) {
    if (std::optional<Unwrapped> found = recognise(pasted)) return std::move(*found);
  }
  // No wrapping of the whole: the Base64 its structure holds, else what it looks like instead.
  if (std::optional<Unwrapped> found = Structured(pasted)) return std::move(*found);
  return Unwrapped(pasted, Described(pasted, outside));
}

std::string GroupedCount(unsigned long long n) {
  const std::string digits = std::to_string(n);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(digits[i]);
  }
  return grouped;
}

}  // namespace zelvar::unwrap
