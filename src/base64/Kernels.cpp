#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "base64/Base64.h"
#include "base64/Kernel.h"

namespace zelvar::base64 {

namespace {

// kRaceLines is the text the kernels race on: small enough that racing each several times stays
// far below a millisecond, large enough that a round is many timer ticks.
constexpr std::size_t kRaceLines = 192;
constexpr int kRounds = 5;

std::atomic<const Kernel*>& Choice() {
  static std::atomic<const Kernel*> choice{nullptr};
  return choice;
}

// Candidates is the kernels worth a race: the vector ones, or the scalar one alone.
std::vector<const Kernel*> Candidates() {
  std::vector<const Kernel*> list;
  for (const Kernel& kernel : SupportedKernels()) list.push_back(&kernel);
  if (list.size() > 1) list.erase(list.begin());
  return list;
}

// Mixes holds, for every two different candidates, the kernel that encodes as the first and
// decodes as the second; made once, so that a race hands out a reference that lasts.
const std::vector<std::pair<std::string, Kernel>>& Mixes() {
  static const std::vector<std::pair<std::string, Kernel>> mixes = [] {
    const std::vector<const Kernel*> candidates = Candidates();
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

// Fastest is the index of the candidate for which work(candidate) takes least time. Rounds
// interleave the candidates, so that a change of clock speed or a preemption hits each alike;
// the first round only warms the code and the caches.
template <class Work>
std::size_t Fastest(const std::vector<const Kernel*>& candidates, Work work) {
  using Clock = std::chrono::steady_clock;
  std::vector<Clock::duration> best(candidates.size(), Clock::duration::max());
  for (int round = 0; round <= kRounds; ++round) {
    for (std::size_t k = 0; k < candidates.size(); ++k) {
      const Clock::time_point start = Clock::now();
      work(*candidates[k]);
      const Clock::duration time = Clock::now() - start;
      if (round != 0 && time < best[k]) best[k] = time;
    }
  }
  std::size_t fastest = 0;
  for (std::size_t k = 1; k < candidates.size(); ++k) {
    if (best[k] < best[fastest]) fastest = k;
  }
  return fastest;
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

const std::vector<Kernel>& SupportedKernels() {
  static const std::vector<Kernel> kernels = [] {
    std::vector<Kernel> list{ScalarKernel()};
    for (const Kernel* kernel : {Avx2Kernel(), Avx512Kernel()}) {
      if (kernel != nullptr) list.push_back(*kernel);
    }
    return list;
  }();
  return kernels;
}

const Kernel& RaceKernels() {
  const std::vector<const Kernel*> candidates = Candidates();
  if (candidates.size() == 1) return *candidates[0];
  const auto race = std::make_unique<RaceText>();
  RaceText& r = *race;
  constexpr std::size_t groups = kRaceLines * kLineLength / 4;
  const Kernel& encoder = *candidates[Fastest(candidates, [&](const Kernel& kernel) {
    kernel.encodeLines(r.bytes, kRaceLines, r.scratch);
  })];
  // A text decodes as its lines; a file's text first loses its white space, then decodes flat.
  const Kernel& decoder = *candidates[Fastest(candidates, [&](const Kernel& kernel) {
    kernel.decodeGroups(r.text, r.text + sizeof r.text, groups, r.out);
    kernel.countLineBreaks(r.text, sizeof r.text);
    std::memcpy(r.scratch, r.text, sizeof r.text);
    const std::size_t flat = kernel.stripSpace(r.scratch, sizeof r.scratch);
    kernel.countLineBreaks(r.scratch, flat);
    kernel.decodeGroups(r.scratch, r.scratch + flat, groups, r.out);
  })];
  if (&encoder == &decoder) return encoder;
  for (const auto& [name, mix] : Mixes()) {
    if (mix.encodeLines == encoder.encodeLines && mix.decodeGroups == decoder.decodeGroups) {
      return mix;
    }
  }
  return decoder;
}

const Kernel& ChooseKernel() {
  static std::once_flag raced;
  std::call_once(raced, [] {
    const Kernel* none = nullptr;
    if (Choice().load(std::memory_order_acquire) == nullptr) {
      Choice().compare_exchange_strong(none, &RaceKernels(), std::memory_order_acq_rel);
    }
  });
  return *Choice().load(std::memory_order_acquire);
}

void UseKernel(const Kernel& kernel) {
  Choice().store(&kernel, std::memory_order_release);
}

const Kernel& ActiveKernel(std::uint64_t size) {
  if (const Kernel* chosen = Choice().load(std::memory_order_acquire)) return *chosen;
  return size >= kChooseAfter ? ChooseKernel() : SupportedKernels().back();
}

}  // namespace zelvar::base64
