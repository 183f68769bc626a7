// The corpus of pasted texts: made in the test by the tools people copy them from (MakeCorpus.py
// runs ssh-keygen, gpg, openssl, curl, base64, iconv and Python's email, jwt, plistlib), each
// decoded as the window's "decode" does, and judged against the bytes the tool that made it
// decodes, or the note where no bytes are right, and, for text in another encoding, the text
// shown. The counts, by kind, are printed.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "ops/Ops.h"
#include "support/Support.h"
#include "window/work/Command.h"

#ifndef ZELVAR_CORPUS_MAKER
#error "ZELVAR_CORPUS_MAKER names the script that makes the corpus"
#endif

namespace {

// Decoded is what the window shows of a pasted text and keeps for "save": the note, and the
// bytes, none when the decode failed.
struct Decoded {
  bool ok = false;
  std::string bytes;
  std::string note;
  std::string shown;        // the text the result memo shows
  bool asItStands = false;  // no Base64 was found: the text itself was decoded
};

Decoded DecodeAsTheWindowDoes(const std::string& pasted) {
  namespace window = zelvar::window;
  namespace ops = zelvar::ops;
  auto command = std::make_shared<const window::Command>(
      window::Command{ops::Operation::Decode, ops::Source::Text(pasted)});
  zelvar::unwrap::Findings findings;
  const std::shared_ptr<const window::Command> made = window::UnwrapDecode(command, findings);
  window::Finished finished =
      window::Finish(made, window::RunChecked(*made, nullptr, ops::Run, {}), {}, findings);
  return {finished.outcome.ok(), finished.result.bytes, finished.shown.note.toStdString(),
          finished.shown.head.substr(0, finished.shown.textSize), made == command};
}

struct Count {
  int texts = 0;
  int right = 0;
};

TEST(UnwrapCorpus, EveryTextDecodesAsItsToolDecodesIt) {
  TempDir dir;
  const RunResult made = RunProgram("/usr/bin/python3", {ZELVAR_CORPUS_MAKER, dir.path()});
  ASSERT_EQ(made.status, 0) << made.err;
  std::map<std::string, std::filesystem::path> cases;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().extension() == ".in")
      cases.emplace(entry.path().stem().string(), entry.path());
  }
  std::map<std::string, Count> counts;
  Count all;
  int withBytes = 0;
  for (const auto& [name, path] : cases) {
    SCOPED_TRACE(name);
    const std::string base = dir.Path(name);
    const Decoded decoded = DecodeAsTheWindowDoes(ReadFile(path.string()));
    bool right = true;
    if (std::filesystem::exists(base + ".out")) {
      ++withBytes;
      const std::string expected = ReadFile(base + ".out");
      EXPECT_TRUE(decoded.ok) << decoded.note;
      EXPECT_EQ(decoded.bytes, expected) << decoded.note;
      right &= decoded.ok && decoded.bytes == expected;
    }
    if (std::filesystem::exists(base + ".note")) {
      const std::string note = ReadFile(base + ".note");
      EXPECT_EQ(decoded.note, note);
      right &= decoded.note == note;
    }
    if (std::filesystem::exists(base + ".none")) {
      EXPECT_TRUE(decoded.asItStands) << decoded.note;
      right &= decoded.asItStands;
    }
    if (std::filesystem::exists(base + ".shows")) {
      const std::string text = ReadFile(base + ".shows");
      EXPECT_EQ(decoded.shown, text);
      right &= decoded.shown == text;
    }
    if (std::filesystem::exists(base + ".says")) {
      const std::string part = ReadFile(base + ".says");
      EXPECT_NE(decoded.note.find(part), std::string::npos) << decoded.note;
      right &= decoded.note.find(part) != std::string::npos;
    }
    Count& count = counts[name.substr(0, name.find('-'))];
    ++count.texts;
    ++all.texts;
    count.right += right;
    all.right += right;
  }
  std::cout << "corpus: " << all.texts << " texts (" << withBytes << " with bytes to give, "
            << all.texts - withBytes << " with only a note), " << all.right << " right\n";
  for (const auto& [kind, count] : counts)
    std::cout << "  " << kind << ": " << count.right << " of " << count.texts << " right\n";
  RecordProperty("texts", all.texts);
  RecordProperty("right", all.right);
  EXPECT_GE(all.texts, 120);
}

}  // namespace
