/*
 * Computes MD5 of a text, a file or separate pieces through one global context, Md5Ctx. Calls go
 * Md5Init, Md5Update for each piece, Md5Final, then Md5DigestText, which reads the digest that
 * Md5Final left. The context is shared and no lock guards it, so one digest must end before the
 * next begins; Md5OfText and Md5OfFile restart it too. Md5Transform leaves it alone and works on
 * its arguments.
 */
#include "Md5.h"

#include <cstring>
#include <memory>

#include "../io/InputFile.h"
#include "Md5Kernel.h"

static_assert(sizeof(Md5Context) == 8 + 16 + 64 + 16, "Md5Context must have no padding");

Md5Context Md5Ctx;
unsigned char Md5PadBlock[64] = {0x80};

namespace {

std::uint64_t BitCount64() {
  return (static_cast<std::uint64_t>(Md5Ctx.BitCount[1]) << 32) | Md5Ctx.BitCount[0];
}

void StoreLittleEndian(unsigned char* out, std::uint32_t word) {
  out[0] = static_cast<unsigned char>(word);
  out[1] = static_cast<unsigned char>(word >> 8);
  out[2] = static_cast<unsigned char>(word >> 16);
  out[3] = static_cast<unsigned char>(word >> 24);
}

// The file is read in large blocks (one system call per block is what costs), and the digest is
// fed from them directly.
constexpr std::size_t kFileBlock = 256 * 1024;

}  // namespace

void Md5Init() {
  std::memset(&Md5Ctx, 0, sizeof Md5Ctx);
  Md5Ctx.State[0] = 0x67452301;
  Md5Ctx.State[1] = 0xefcdab89;
  Md5Ctx.State[2] = 0x98badcfe;
  Md5Ctx.State[3] = 0x10325476;
  // The pad block is a writable global, so each start restores the 0x80 and zeros that Md5Final
  // feeds from it.
  std::memset(Md5PadBlock, 0, sizeof Md5PadBlock);
  Md5PadBlock[0] = 0x80;
}

void Md5Update(const void* data, std::size_t length) {
  if (length == 0) return;
  const auto* in = static_cast<const unsigned char*>(data);
  std::size_t index = (Md5Ctx.BitCount[0] >> 3) & 63;
  // The 64-bit sum carries from the low word into the high one: 512 MiB is 2^32 bits, stored as
  // low 0 and high 1.
  std::uint64_t bits = BitCount64() + (static_cast<std::uint64_t>(length) << 3);
  Md5Ctx.BitCount[0] = static_cast<std::uint32_t>(bits);
  Md5Ctx.BitCount[1] = static_cast<std::uint32_t>(bits >> 32);

  const md5::BlocksFn blocks = md5::ActiveKernel().blocks;
  if (index != 0) {
    std::size_t take = 64 - index;
    if (length < take) {
      std::memcpy(Md5Ctx.Buffer + index, in, length);
      return;
    }
    std::memcpy(Md5Ctx.Buffer + index, in, take);
    blocks(Md5Ctx.State, Md5Ctx.Buffer, 1);
    in += take;
    length -= take;
  }
  // Whole blocks are compressed straight from the caller's bytes.
  std::size_t whole = length / 64;
  if (whole != 0) blocks(Md5Ctx.State, in, whole);
  std::memcpy(Md5Ctx.Buffer, in + whole * 64, length % 64);
}

void Md5Final() {
  // Read before the padding, because Md5Update counts the pad bytes too and the length field must
  // hold the message's length alone.
  std::uint32_t low = Md5Ctx.BitCount[0];
  std::uint32_t high = Md5Ctx.BitCount[1];
  std::size_t index = (low >> 3) & 63;
  // Fills the buffer to 56 bytes, with at least the 0x80 byte: index 55 gives 1, index 56 gives
  // 64, which is the whole of Md5PadBlock.
  std::size_t pad = index < 56 ? 56 - index : 120 - index;
  Md5Update(Md5PadBlock, pad);
  StoreLittleEndian(Md5Ctx.Buffer + 56, low);
  StoreLittleEndian(Md5Ctx.Buffer + 60, high);
  md5::ActiveKernel().blocks(Md5Ctx.State, Md5Ctx.Buffer, 1);
  for (int i = 0; i < 4; ++i) StoreLittleEndian(Md5Ctx.Digest + 4 * i, Md5Ctx.State[i]);
}

void Md5Transform(std::uint32_t state[4], const std::uint32_t words[16]) {
  unsigned char block[64];
  for (int i = 0; i < 16; ++i) StoreLittleEndian(block + 4 * i, words[i]);
  md5::ActiveKernel().blocks(state, block, 1);
}

std::string Md5DigestText() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text(32, '0');
  for (int i = 0; i < 16; ++i) {
    text[2 * i] = kHex[Md5Ctx.Digest[i] >> 4];
    text[2 * i + 1] = kHex[Md5Ctx.Digest[i] & 15];
  }
  return text;
}

std::string Md5OfText(const std::string& text) {
  Md5Init();
  Md5Update(text.data(), text.size());
  Md5Final();
  return Md5DigestText();
}

std::string Md5OfFile(const std::string& fileName, std::error_code* error) {
  std::error_code failure;
  zelvar::io::InputFile file;
  failure = file.Open(fileName);
  if (!failure) {
    Md5Init();
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kFileBlock]);
    for (;;) {
      std::size_t got = file.Read(buffer.get(), kFileBlock, failure);
      if (failure) break;
      Md5Update(buffer.get(), got);
      // A short read is taken as the end. A file of exactly 256 KiB goes round once more, and
      // Md5Update ignores a count of 0.
      if (got < kFileBlock) break;
    }
  }
  if (error) *error = failure;
  // A failure gives an empty string and skips Md5Final; after a failed read, Md5Ctx stays partly
  // fed until the next Md5Init.
  if (failure) return {};
  Md5Final();
  return Md5DigestText();
}
