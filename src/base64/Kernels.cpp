#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base64/Base64.h"
#include "base64/Kernel.h"
#include "kernel/Choice.h"

namespace zelvar::base64 {

namespace {

// kRaceLines is the text the kernels race on: small enough that racing each several times stays
// far below a millisecond, large enough that a round is many timer ticks.
constexpr std::size_t kRaceLines = 192;

// Mixes holds, for every two different candidates, the kernel that encodes as the first and
// decodes as the second; made once, so that a race hands out a reference that lasts.
const std::vector<std::pair<std::string, Kernel>>& Mixes() {
  static const std::vector<std::pair<std::string, Kernel>> mixes = [] {
    const std::vector<const Kernel*> candidates = kernel::Candidates(Kernels::Supported());
    std::vector<std::pair<std::string, Kernel>> list;
    list.reserve(candidates.size() * candidates.size());
    for (const Kernel* encoder : candidates) {
      for (const Kernel* decoder : candidates) {
        if (encoder == decoder) continue;
        Kernel mix = *decoder;
        mix.encodeLines = encoder->encodeLines;
        list.emplace_back(std::string(encoder->name) + " encode, " + decoder->name + " decode",
                          mix);
        list.back().second.name = list.back().first.c_str();
      }
    }
    return list;
  }();
  return mixes;
}

// RaceText is the race's input: bytes, their CR LF text, and room for each kernel's output.
struct RaceText {
  RaceText() {
    for (std::size_t i = 0; i < sizeof bytes; ++i)
      bytes[i] = static_cast<std::uint8_t>(i * 167 + 13);
    ScalarKernel().encodeLines(bytes, kRaceLines, text);
  }
  std::uint8_t bytes[kRaceLines * kLineBytes];
  char text[kRaceLines * (kLineLength + 2)];
  char scratch[sizeof text];
  std::uint8_t out[sizeof bytes];
};

}  // namespace

const std::vector<Kernel>& Kernels::Supported() {
  static const std::vector<Kernel> kernels = [] {
    std::vector<Kernel> list{ScalarKernel()};
    for (const Kernel* kernel : {Avx2Kernel(), Avx512Kernel()}) {
      if (kernel != nullptr) list.push_back(*kernel);
    }
    return list;
  }();
  return kernels;
}

const Kernel& Kernels::Race() {
  const std::vector<const Kernel*> candidates = kernel::Candidates(Supported());
  if (candidates.size() == 1) return *candidates[0];
  const auto race = std::make_unique<RaceText>();
  RaceText& r = *race;
  constexpr std::size_t groups = kRaceLines * kLineLength / 4;
  const Kernel& encoder = kernel::Fastest(candidates, [&](const Kernel& kernel) {
    kernel.encodeLines(r.bytes, kRaceLines, r.scratch);
  });
  // A text is counted and decodes as its lines, a file's text counted for all its white space;
  // a file's text with white space other than line breaks first loses it, then decodes flat.
  const Kernel& decoder = kernel::Fastest(candidates, [&](const Kernel& kernel) {
    std::size_t breaks = 0;
    kernel.countSpace(r.text, sizeof r.text, &breaks);
    kernel.countLineBreaks(r.text, sizeof r.text);
    kernel.decodeGroups(r.text, r.text + sizeof r.text, groups, r.out);
    std::memcpy(r.scratch, r.text, sizeof r.text);
    const std::size_t flat = kernel.stripSpace(r.scratch, sizeof r.scratch);
    kernel.decodeGroups(r.scratch, r.scratch + flat, groups, r.out);
  });
  if (&encoder == &decoder) return encoder;
  for (const auto& [name, mix] : Mixes()) {
    if (mix.encodeLines == encoder.encodeLines && mix.decodeGroups == decoder.decodeGroups) {
      return mix;
    }
  }
  return decoder;
}

const Kernel& Kernels::Initial() {
  return Supported().back();
}

}  // namespace zelvar::base64
