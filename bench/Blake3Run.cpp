// Hashes a file with BLAKE3 as the window's read does, in pieces of 256 KiB, and prints the hash
// as b3sum does, so that the two can be timed on the same file.
//
//   blake3_run FILE [--alone] [PIECE]
//
// --alone keeps the hash on one thread (b3sum --num-threads=1); else long pieces are shared with
// a helper thread. PIECE is the bytes read at a time (default 262144, the window's).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "verify/Blake3.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: blake3_run FILE [--alone] [PIECE]\n");
    return 2;
  }
  const bool alone = argc > 2 && std::strcmp(argv[2], "--alone") == 0;
  std::FILE* file = std::fopen(argv[1], "rb");
  if (file == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const std::size_t asked = argc > 2 ? std::strtoul(argv[argc - 1], nullptr, 10) : 0;
  const std::size_t pieceSize = asked > 0 ? asked : 256 * 1024;
  const std::unique_ptr<unsigned char[]> piece(new unsigned char[pieceSize]);
  zelvar::verify::Blake3Hash hash(!alone);
  for (std::size_t n; (n = std::fread(piece.get(), 1, pieceSize, file)) > 0;)
    hash.Update(piece.get(), n);
  std::fclose(file);
  for (unsigned char byte : hash.Final()) std::printf("%02x", byte);
  std::printf("  %s\n", argv[1]);
  return 0;
}
