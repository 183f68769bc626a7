// Speed of every Base64 kernel this CPU runs and of the streaming Encoder and Decoder fed in
// pieces the size a file is read in, with OpenSSL's unwrapped block functions on the same bytes
// in the same run as the yardstick. Rates count the binary side's bytes.

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base64/Base64.h"
#include "base64/Kernel.h"

namespace {

namespace base64 = zelvar::base64;
using base64::Kernel;

// kPiece is the size of the pieces the streaming benchmarks feed.
constexpr std::size_t kPiece = 256 << 10;

// Data holds one input size's bytes in whole lines, their CR LF text, the same text unwrapped,
// and room for any output; it is made once and shared by every benchmark of that size.
struct Data {
  explicit Data(std::size_t size)
      : lines(size / base64::kLineBytes), bytes(lines * base64::kLineBytes) {
    std::mt19937_64 random(1);
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
      std::uint64_t r = random();
      for (std::size_t k = 0; k < 8 && i + k < bytes.size(); ++k) {
        bytes[i + k] = static_cast<std::uint8_t>(r >> (8 * k));
      }
    }
    text.resize(lines * (base64::kLineLength + 2));
    base64::ScalarKernel().encodeLines(bytes.data(), lines, text.data());
    flat.resize(4 * lines * 19);  // whole lines need no pad
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(flat.data()), bytes.data(),
                    static_cast<int>(bytes.size()));
    // EVP_EncodeBlock adds a terminating zero; a streaming Feed may write a few characters more
    // than a whole-text encoding.
    out.resize(std::max(text.size(), flat.size()) + kPiece);
  }

  std::size_t lines;
  std::vector<std::uint8_t> bytes;
  std::string text, flat;
  std::vector<std::uint8_t> out;
};

// DataOf makes the data of a size on first use, so only the sizes run are made.
Data& DataOf(std::size_t size) {
  static std::map<std::size_t, std::unique_ptr<Data>> made;
  auto& data = made[size];
  if (!data) data = std::make_unique<Data>(size);
  return *data;
}

void EncodeKernel(benchmark::State& state, const Kernel& kernel, std::size_t size) {
  Data& d = DataOf(size);
  char* out = reinterpret_cast<char*>(d.out.data());
  for (auto _ : state) {
    kernel.encodeLines(d.bytes.data(), d.lines, out);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.bytes.size()));
}

void DecodeKernel(benchmark::State& state, const Kernel& kernel, std::size_t size) {
  Data& d = DataOf(size);
  const char* end = d.text.data() + d.text.size();
  for (auto _ : state) {
    benchmark::DoNotOptimize(kernel.decodeGroups(d.text.data(), end, d.lines * 19, d.out.data()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.bytes.size()));
}

// EncodeStream feeds the bytes to an Encoder in pieces of kPiece bytes.
void EncodeStream(benchmark::State& state, std::size_t size) {
  Data& d = DataOf(size);
  char* out = reinterpret_cast<char*>(d.out.data());
  for (auto _ : state) {
    base64::Encoder encoder;
    std::size_t wrote = 0;
    for (std::size_t at = 0; at < d.bytes.size(); at += kPiece) {
      const std::size_t n = std::min(kPiece, d.bytes.size() - at);
      wrote += encoder.Feed(d.bytes.data() + at, n, out + wrote);
    }
    wrote += encoder.Finish(out + wrote);
    benchmark::DoNotOptimize(wrote);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.bytes.size()));
}

// DecodeStream feeds the CR LF text to a Decoder in pieces of kPiece characters.
void DecodeStream(benchmark::State& state, std::size_t size) {
  Data& d = DataOf(size);
  for (auto _ : state) {
    base64::Decoder decoder;
    std::size_t wrote = 0;
    for (std::size_t at = 0; at < d.text.size(); at += kPiece) {
      const std::size_t n = std::min(kPiece, d.text.size() - at);
      wrote += decoder.Feed(base64::Piece(std::string_view(d.text.data() + at, n)),
                            d.out.data() + wrote);
    }
    bool ok = false;
    wrote += decoder.Finish(d.out.data() + wrote, ok);
    benchmark::DoNotOptimize(wrote);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.bytes.size()));
}

void EncodeOpenSsl(benchmark::State& state, std::size_t size) {
  Data& d = DataOf(size);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        EVP_EncodeBlock(d.out.data(), d.bytes.data(), static_cast<int>(d.bytes.size())));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.bytes.size()));
}

void DecodeOpenSsl(benchmark::State& state, std::size_t size) {
  Data& d = DataOf(size);
  const auto* flat = reinterpret_cast<const unsigned char*>(d.flat.data());
  for (auto _ : state) {
    benchmark::DoNotOptimize(EVP_DecodeBlock(d.out.data(), flat, static_cast<int>(d.flat.size())));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.bytes.size()));
}

// Race times the choice a process makes at its first large text, and names the kernels it picks.
void Race(benchmark::State& state) {
  const char* name = "";
  for (auto _ : state) name = base64::Kernels::Race().name;
  state.SetLabel(name);
}

void RegisterAll() {
  benchmark::RegisterBenchmark("Race", Race)->Unit(benchmark::kMicrosecond);
  const std::pair<std::size_t, const char*> sizes[] = {{48 << 10, "48KiB"}, {256 << 20, "256MiB"}};
  for (const auto& [size, label] : sizes) {
    std::string suffix = std::string("/") + label;
    for (const Kernel& kernel : base64::Kernels::Supported()) {
      benchmark::RegisterBenchmark(("Encode/" + std::string(kernel.name) + suffix).c_str(),
                                   EncodeKernel, kernel, size);
    }
    benchmark::RegisterBenchmark(("Encode/stream" + suffix).c_str(), EncodeStream, size);
    benchmark::RegisterBenchmark(("Encode/openssl" + suffix).c_str(), EncodeOpenSsl, size);
    for (const Kernel& kernel : base64::Kernels::Supported()) {
      benchmark::RegisterBenchmark(("Decode/" + std::string(kernel.name) + suffix).c_str(),
                                   DecodeKernel, kernel, size);
    }
    benchmark::RegisterBenchmark(("Decode/stream" + suffix).c_str(), DecodeStream, size);
    benchmark::RegisterBenchmark(("Decode/openssl" + suffix).c_str(), DecodeOpenSsl, size);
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
