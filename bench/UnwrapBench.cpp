// What recognising a wrapping costs on a clean Base64 text of 100 MiB, which the window decodes
// as it stands, beside the streaming decode of the same text into a buffer used again, the
// cheapest decode there is: their ratio bounds what the recognition adds to a decode. Rates
// count the text's characters.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "base64/Base64.h"
#include "unwrap/Unwrap.h"

namespace {

namespace base64 = zelvar::base64;

constexpr std::size_t kPiece = 256 << 10;

// Clean is the MIME-form text of 75 MiB of fixed random bytes, made once.
const std::string& Clean() {
  static const std::string text = [] {
    std::string bytes(75 << 20, '\0');
    std::mt19937_64 random(1);
    for (char& c : bytes) c = static_cast<char>(random());
    return base64::Encode(bytes);
  }();
  return text;
}

void BM_UnwrapClean(benchmark::State& state) {
  const std::string& text = Clean();
  for (auto _ : state) {
    zelvar::unwrap::Unwrapped unwrapped = zelvar::unwrap::Unwrap(text);
    benchmark::DoNotOptimize(unwrapped);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_UnwrapClean)->Unit(benchmark::kMillisecond);

void BM_DecodeClean(benchmark::State& state) {
  const std::string& text = Clean();
  std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[base64::Decoder::MaxOutput(kPiece)]);
  for (auto _ : state) {
    base64::Decoder decoder;
    for (std::size_t at = 0; at < text.size(); at += kPiece) {
      const std::size_t n = std::min(kPiece, text.size() - at);
      benchmark::DoNotOptimize(
          decoder.Feed(base64::Piece(std::string_view(text.data() + at, n)), out.get()));
    }
    bool ok = false;
    benchmark::DoNotOptimize(decoder.Finish(out.get(), ok));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_DecodeClean)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
