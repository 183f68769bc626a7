/*
 * Turns the text of ZELVAR_KERNEL into a rank this CPU runs, or -1 for the race. ForcedRank passes
 * the variable and the set from RanksThisCpuRuns to ReadRequest, which looks the text up with Rank
 * and words a warning when it refuses it. The outcome stays in a function static, so a later
 * change of the variable has no effect.
 */
#include "kernel/Choice.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kernel/Cpu.h"
#include "report/Report.h"

namespace zelvar::kernel {

namespace {

// Printable is value as one line: a control byte shows as \xHH, so that the warning stays one.
std::string Printable(const char* value) {
  std::string out;
  for (const char* c = value; *c != '\0'; ++c) {
    // Where char is signed, bytes from 0x80 up are negative; the cast keeps them from passing for
    // control bytes.
    const auto byte = static_cast<unsigned char>(*c);
    if (byte < 0x20 || byte == 0x7f) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      out += escaped;
    } else {
      out += *c;
    }
  }
  return out;
}

}  // namespace

int Rank(const char* name) {
  for (int rank = 0; rank < kRanks; ++rank) {
    if (std::strcmp(name, kNames[rank]) == 0) return rank;
  }
  return -1;
}

unsigned RanksThisCpuRuns() {
  unsigned ranks = 1u << Rank("scalar") | 1u << Rank("x86_64");
  if (HasAvx2Base64()) ranks |= 1u << Rank("avx2");
  // Either check sets the bit, so a unit that has no AVX-512 kernel here can still meet a forced
  // rank 3; ForcedKernel then gives it a lower one.
  if (HasAvx512Base64() || HasAvx512Md5()) ranks |= 1u << Rank("avx512");
  return ranks;
}

Request ReadRequest(const char* value, unsigned cpuRanks) {
  if (value == nullptr || *value == '\0') return {};
  const int rank = Rank(value);
  const std::string head = "ZELVAR_KERNEL=" + Printable(value);
  if (rank < 0) {
    std::string names;
    for (const char* name : kNames) names += std::string(names.empty() ? "" : ", ") + name;
    return {-1, head + " is not one of " + names + "; choosing by measurement"};
  }
  if ((cpuRanks >> rank & 1) == 0) {
    return {-1, head + " needs instructions this CPU lacks; choosing by measurement"};
  }
  return {rank, ""};
}

int ForcedRank() {
  static const int forced = [] {
    const Request request = ReadRequest(std::getenv("ZELVAR_KERNEL"), RanksThisCpuRuns());
    if (!request.warning.empty()) report::Line(request.warning);
    return request.rank;
  }();
  return forced;
}

}  // namespace zelvar::kernel
