// Reading a pasted page of digests and judging a file against it, on 300-line pages of the
// layouts publishers paste: a checksum list, a release API's JSON, a Markdown table, a mixed
// announcement and a paragraph of bare digests. The verdict comes after the file's read, so this is
// what the user waits for.

#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "verify/DigestCheck.h"

namespace {

std::string Hex(std::mt19937_64& random, std::size_t digits) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (std::size_t i = 0; i < digits; ++i) hex += kDigits[random() % 16];
  return hex;
}

// Page is 300 lines of layout k, the file dl-150.iso among them.
std::string Page(int k) {
  std::mt19937_64 random(k);
  std::string page;
  if (k == 1) page += "{\"assets\": [\n";
  if (k == 2) page += "| File | Size | SHA-256 | BLAKE3 |\n|---|---|---|---|\n";
  for (int i = 0; i < 300; ++i) {
    const std::string name = "dl-" + std::to_string(i) + ".iso";
    switch (k) {
      case 0:
        page += Hex(random, 64) + "  " + name + "\n";
        break;
      case 1:
        page += "  {\"name\": \"" + name +
                "\", \"size\": 1000, \"digest\": \"sha256:" + Hex(random, 64) + "\"}" +
                (i < 299 ? ",\n" : "\n");
        break;
      case 2:
        page += "| " + name + " | 1 MB | " + Hex(random, 64) + " | " + Hex(random, 64) + " |\n";
        break;
      case 3:
        page += i % 3 == 0   ? name + " (12 MB), released 2024-01-02, see the notes\n"
                : i % 3 == 1 ? "SHA-256: " + Hex(random, 64) + "\n"
                             : "commit " + Hex(random, 40) + "\n";
        break;
      default:
        // One paragraph of bare digests under a heading, their names at its end.
        page += i == 0    ? "Checksums (SHA-256), in the order of the files below\n"
                : i < 150 ? Hex(random, 64) + "\n"
                          : name + "\n";
    }
  }
  if (k == 1) page += "]}\n";
  return page;
}

void JudgeAPage(benchmark::State& state) {
  const std::string page = Page(static_cast<int>(state.range(0)));
  const zelvar::verify::ComputedDigests computed = {
      {zelvar::verify::Algorithm::Sha256, std::string(64, '0')},
      {zelvar::verify::Algorithm::Md5, std::string(32, '0')}};
  for (auto _ : state) {
    const zelvar::verify::DigestCheck check(page, "/home/user/Downloads/dl-150.iso");
    benchmark::DoNotOptimize(check.Judge(computed));
  }
  state.SetLabel(std::to_string(page.size()) + " bytes");
}
BENCHMARK(JudgeAPage)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
