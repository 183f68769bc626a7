#pragma once

// The MD5 digest (RFC 1321) over a byte string or a file, and its 32-digit text form.
//
// The unit keeps one digest context for the whole process; every routine works on it, so the
// unit is not reentrant: the whole program runs these on one thread, one call at a time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>

struct Md5Context {
  std::uint32_t BitCount[2];  // message bits fed since Md5Init, low word first, modulo 2^64
  std::uint32_t State[4];     // the chaining value A, B, C, D
  unsigned char Buffer[64];   // bytes of the block not yet complete
  unsigned char Digest[16];   // the finished digest, written by Md5Final
};

// The unit's one context, zero-filled at start. Only this unit writes it; it is visible so that
// tests can check the context's documented states.
extern Md5Context Md5Ctx;

// Md5PadBlock is the padding source: 0x80 and then 63 zero bytes.
extern unsigned char Md5PadBlock[64];

// Md5ReadSize is the piece size in which a file's bytes are fed to the digest.
inline constexpr std::size_t Md5ReadSize = 1024;

// Md5Init resets the context to RFC 1321's initial value and rewrites Md5PadBlock.
void Md5Init();

// Md5Update feeds length bytes; pieces of any sizes give the digest of their concatenation.
void Md5Update(const void* data, std::size_t length);

// Md5Final appends the padding and the bit length and leaves the digest in Md5Ctx.Digest.
void Md5Final();

// Md5Transform is the RFC 1321 compression of one block given as 16 little-endian words.
void Md5Transform(std::uint32_t state[4], const std::uint32_t words[16]);

// Md5DigestText is Md5Ctx.Digest as 32 lower-case hexadecimal digits.
std::string Md5DigestText();

// Md5OfText is the digest text of every byte of text, zero bytes included.
std::string Md5OfText(const std::string& text);

// Md5OfFile is the digest text of the named file's bytes, or the empty string when the file
// cannot be opened or read to its end (a directory counts as a file that cannot be opened). When
// error is given it receives the reason, or is cleared on success.
std::string Md5OfFile(const std::string& fileName, std::error_code* error = nullptr);
