#pragma once

// The recognisers of each wrapping. Each one reads the pasted text as its wrapping or gives
// nothing; none calls another but Quoted, which reads what stands in the quotes once with the
// others.

#include <optional>
#include <string_view>

#include "unwrap/Unwrap.h"

namespace zelvar::unwrap {

std::optional<Unwrapped> DataUrl(std::string_view text);
std::optional<Unwrapped> Basic(std::string_view text);
std::optional<Unwrapped> Jwt(std::string_view text);
std::optional<Unwrapped> Pem(std::string_view text);
std::optional<Unwrapped> MailPart(std::string_view text);
// Bare: the whole text, white space at its ends left out, is URL-safe or unpadded Base64.
std::optional<Unwrapped> Bare(std::string_view text);
std::optional<Unwrapped> Quoted(std::string_view text);

}  // namespace zelvar::unwrap
