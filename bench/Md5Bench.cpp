// Throughput of every MD5 kernel this CPU supports, of the public Digest path and of OpenSSL's
// MD5() over the same buffers in the same run. Run with --benchmark_enable_random_interleaving=true
// and repetitions to even out a shared machine.

#define OPENSSL_SUPPRESS_DEPRECATED  // MD5() is the plain one-shot call we measure against
#include <benchmark/benchmark.h>
#include <openssl/md5.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "md5/Kernel.h"
#include "md5/Md5.h"

namespace {

namespace md5 = zelvar::md5;

constexpr std::size_t kSmall = 16 * 1024;
constexpr std::size_t kLarge = 256 * 1024 * 1024;

// Data is kLarge bytes of fixed pseudo-random content, written once so that every page is resident
// before any timing starts; the small runs read its start.
const unsigned char* Data() {
  static std::unique_ptr<unsigned char[]> large;
  if (!large) {
    large.reset(new unsigned char[kLarge]);
    std::uint64_t x = 0x9e3779b97f4a7c15;
    for (std::size_t i = 0; i < kLarge; ++i) {
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      large[i] = static_cast<unsigned char>(x);
    }
  }
  return large.get();
}

void KernelBlocks(benchmark::State& state, md5::BlocksFn blocks, std::size_t size) {
  const unsigned char* data = Data();
  std::uint32_t chain[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  for (auto _ : state) {
    blocks(chain, data, size / 64);
    benchmark::DoNotOptimize(chain);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void PublicUpdate(benchmark::State& state, std::size_t size) {
  const unsigned char* data = Data();
  for (auto _ : state) {
    md5::Digest digest;
    digest.Update(data, size);
    benchmark::DoNotOptimize(digest.Final());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

void OpenSsl(benchmark::State& state, std::size_t size) {
  const unsigned char* data = Data();
  unsigned char digest[MD5_DIGEST_LENGTH];
  for (auto _ : state) {
    MD5(data, size, digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

// Race times the choice a process makes at its first large digest, and names the kernel it picks.
void Race(benchmark::State& state) {
  const char* name = "";
  for (auto _ : state) name = md5::Kernels::Race().name;
  state.SetLabel(name);
}

void RegisterAll() {
  benchmark::RegisterBenchmark("Race", Race)->Unit(benchmark::kMicrosecond);
  for (const auto& [size, label] : {std::pair{kSmall, "16KiB"}, std::pair{kLarge, "256MiB"}}) {
    const std::string suffix = std::string("/") + label;
    for (const md5::Kernel& kernel : md5::Kernels::Supported()) {
      benchmark::RegisterBenchmark(("Kernel/" + std::string(kernel.name) + suffix).c_str(),
                                   KernelBlocks, kernel.blocks, size);
    }
    benchmark::RegisterBenchmark(("Digest" + suffix).c_str(), PublicUpdate, size);
    benchmark::RegisterBenchmark(("OpenSSL_MD5" + suffix).c_str(), OpenSsl, size);
  }
}

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
