#pragma once

#include <string>
#include <system_error>

// ReadFileWords is a file's bytes with every white-space byte (9 to 13 and 32) removed: its
// white-space-separated words joined together, the form in which a file is decoded. On failure
// it returns the empty string and sets error.
std::string ReadFileWords(const std::string& name, std::error_code& error);

// kNotBase64 says why the decoder refuses a text, for the batch mode's and the window's messages.
inline constexpr char kNotBase64[] =
    "not valid Base64 (its length without line breaks is not a multiple of 4)";
