#pragma once

// Answers that tests in several folders expect, each written out once here: the digests the
// MD5 definition lists for its test inputs, and the reasons the decoder gives for a text and for
// a file's text it refuses, as a user reads them after "NAME: ".

#include <string>

namespace testing_support {

inline const std::string kMd5OfEmpty = "d41d8cd98f00b204e9800998ecf8427e";
inline const std::string kMd5OfAbc = "900150983cd24fb0d6963f7d28e17f72";

inline const std::string kDecodeRefusal =
    "not valid Base64 (its length without line breaks is not a multiple of 4)";
inline const std::string kFileDecodeRefusal =
    "not valid Base64 (its length without white space is not a multiple of 4)";

}  // namespace testing_support
