#pragma once

// What decoded bytes are: text, a format whose first bytes say what it is, or neither. A value
// found in a structure is taken for Base64 by what it decodes to.

#include <string_view>

namespace zelvar::unwrap {

// Content is what a value decodes to.
enum class Content {
  Text,    // UTF-8 text with no control character but TAB, CR and LF; or UTF-16 text
  Known,   // a known binary format: a picture, an archive, DER, an ssh key blob, ...
  Binary,  // any other bytes
};

// ContentOf is what bytes are; empty bytes are Binary.
Content ContentOf(std::string_view bytes);

// IsUtf8Text tells whether bytes are UTF-8 text with no control character but TAB, CR and LF.
bool IsUtf8Text(std::string_view bytes);

// SshKeyType is the type an ssh key blob names ("ssh-ed25519"): a 4-byte big-endian length and
// that many printable bytes; empty when bytes are no such blob.
std::string_view SshKeyType(std::string_view bytes);

// LooksRandom tells whether a run of Base64 (white space left out) reads as the encoding of
// random bytes: 16 characters or more, among them capitals, small letters and digits.
bool LooksRandom(std::string_view run);

// PlainWords tells whether each line of a run is a word as people write words, not as Base64
// writes them: capitals alone, or words of small letters each after a capital or none
// ("Secret", "password", "fileName", "NAME"). Base64 of text mixes its cases otherwise.
bool PlainWords(std::string_view run);

// WordsApart tells whether a run is words apart by "-", "_", "/", "+" or lines, as names, types
// and paths are written ("Hello_World_2024", "video/SMPTE292M", "BSD-2-clause-NetBSD"): each piece
// runs of capitals, digits and two small letters or more. The encoding of random bytes is almost
// never that.
bool WordsApart(std::string_view run);

}  // namespace zelvar::unwrap
