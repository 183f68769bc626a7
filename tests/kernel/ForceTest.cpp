// ZELVAR_KERNEL in real processes: the probe shows which kernel each unit was given, and the
// executable shows that every kernel it can be forced to gives the same bytes.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kernel/Cpu.h"
#include "support/Support.h"

namespace {

namespace kernel = zelvar::kernel;

// RunWith runs program with args, with ZELVAR_KERNEL set to value, or unset when value is null.
RunResult RunWith(const char* value, const std::string& program, std::vector<std::string> args) {
  std::vector<std::string> words = {"-u", "ZELVAR_KERNEL"};
  if (value != nullptr) words.push_back(std::string("ZELVAR_KERNEL=") + value);
  words.push_back(program);
  words.insert(words.end(), args.begin(), args.end());
  return RunProgram("/usr/bin/env", words);
}

// HasAvx512 tells whether this CPU runs the AVX-512 kernels of both units.
bool HasAvx512() {
  return kernel::HasAvx512Base64() && kernel::HasAvx512Md5();
}

bool Always() {
  return true;
}

// kForced lists every value that forces a kernel, with what each unit is given: its kernel of
// that name, or its best one below when it has none.
const struct Forced {
  const char* value;
  bool (*runs)();
  const char* given;
} kForced[] = {
    {.value = "scalar", .runs = Always, .given = "base64 scalar\nmd5 scalar\n"},
    {.value = "x86_64", .runs = Always, .given = "base64 scalar\nmd5 x86_64\n"},
    {.value = "avx2", .runs = kernel::HasAvx2Base64, .given = "base64 avx2\nmd5 x86_64\n"},
    {.value = "avx512", .runs = HasAvx512, .given = "base64 avx512\nmd5 avx512\n"},
};

TEST(ForcedKernel, EachValueGivesEachUnitItsKernelForShortInputsOnEveryThread) {
  for (const Forced& forced : kForced) {
    SCOPED_TRACE(forced.value);
    if (!forced.runs()) {
      std::printf("this CPU lacks %s: not checked\n", forced.value);
      continue;
    }
    const RunResult run = RunWith(forced.value, KERNEL_PROBE, {});
    EXPECT_EQ(run.status, 0) << "the two threads were given different kernels";
    EXPECT_EQ(run.out, forced.given);
    EXPECT_EQ(run.err, "");
  }
}

TEST(ForcedKernel, AnIgnoredValueSaysSoOnceAProcessAndLeavesTheUsualChoice) {
  // Unset, short inputs take a kernel with no race: Base64 its widest, MD5 the one for any
  // x86-64.
  const RunResult usual = RunWith(nullptr, KERNEL_PROBE, {});
  ASSERT_EQ(usual.status, 0);
  EXPECT_EQ(usual.err, "");
  const char* widest = kernel::HasAvx512Base64() ? "avx512"
                       : kernel::HasAvx2Base64() ? "avx2"
                                                 : "scalar";
  EXPECT_EQ(usual.out, std::string("base64 ") + widest + "\nmd5 x86_64\n");
  const struct {
    const char* value;
    std::string err;
  } cases[] = {
      {"", ""},
      {"xyz",
       "zelvar: ZELVAR_KERNEL=xyz is not one of scalar, x86_64, avx2, avx512; choosing by "
       "measurement\n"},
      {"Scalar",
       "zelvar: ZELVAR_KERNEL=Scalar is not one of scalar, x86_64, avx2, avx512; choosing by "
       "measurement\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const RunResult run = RunWith(c.value, KERNEL_PROBE, {});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, usual.out);
    EXPECT_EQ(run.err, c.err);
  }
}

// Each forced kernel and the usual choice digest, encode and decode a file past the size at
// which the race runs, through the real executable, to the same bytes.
TEST(ForcedKernel, TheExecutableGivesTheSameBytesWhicheverKernelItIsForcedTo) {
  TempDir dir;
  const std::string bytes = RandomBytes((5 << 20) + 12345, 21);
  const std::string file = dir.Write("file", bytes);
  const std::string digest = OpenSslMd5Hex(bytes) + "\n";
  const auto check = [&](const char* value) {
    SCOPED_TRACE(value != nullptr ? value : "unset");
    const RunResult md5 = RunWith(value, ZELVAR_EXE, {"-m", "-i", "-f", file});
    EXPECT_EQ(md5.status, 0);
    EXPECT_EQ(md5.out, digest);
    EXPECT_EQ(md5.err, "");
    const std::string text = dir.Path(std::string("text-") + (value ? value : "unset"));
    const std::string back = dir.Path(std::string("back-") + (value ? value : "unset"));
    EXPECT_EQ(RunWith(value, ZELVAR_EXE, {"-e", "-i", "-f", file, "-o", "-f", text}).status, 0);
    EXPECT_EQ(RunWith(value, ZELVAR_EXE, {"-d", "-i", "-f", text, "-o", "-f", back}).status, 0);
    EXPECT_TRUE(ReadFile(back) == bytes);
    return ReadFile(text);
  };
  const std::string usual = check(nullptr);
  for (const Forced& forced : kForced) {
    if (!forced.runs()) continue;
    EXPECT_TRUE(check(forced.value) == usual) << forced.value;
  }
  // An ignored value changes nothing but the one line.
  const RunResult run = RunWith("avx3", ZELVAR_EXE, {"-m", "-i", "-f", file});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, digest);
  EXPECT_EQ(run.err,
            "zelvar: ZELVAR_KERNEL=avx3 is not one of scalar, x86_64, avx2, avx512; choosing by "
            "measurement\n");
}

}  // namespace
