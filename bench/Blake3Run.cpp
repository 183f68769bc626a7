// Hashes a file with BLAKE3 as the window's read does, in pieces of 256 KiB, and prints the hash
// as b3sum does, so that the two can be timed on the same file.
//
//   blake3_run FILE [--alone]
//
// --alone keeps the hash on one thread (b3sum --num-threads=1); else long pieces are shared with
// a helper thread.

#include <cstdio>
#include <cstring>
#include <memory>

#include "verify/Blake3.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: blake3_run FILE [--alone]\n");
    return 2;
  }
  const bool alone = argc > 2 && std::strcmp(argv[2], "--alone") == 0;
  std::FILE* file = std::fopen(argv[1], "rb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  constexpr std::size_t kPiece = 256 * 1024;
  const std::unique_ptr<unsigned char[]> piece(new unsigned char[kPiece]);
  zelvar::verify::Blake3Hash hash(!alone);
  for (std::size_t n; (n = std::fread(piece.get(), 1, kPiece, file)) > 0;)
    hash.Update(piece.get(), n);
  std::fclose(file);
  for (unsigned char byte : hash.Final()) std::printf("%02x", byte);
  std::printf("  %s\n", argv[1]);
  return 0;
}
