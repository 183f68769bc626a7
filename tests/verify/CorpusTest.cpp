// The corpus: texts that the real tools write and that publishers, package managers and release
// pages lay out, made by corpus/make_corpus.py, each judged as the window judges it against the
// release's own file, a changed copy and the release before, and compared with the verdict a
// careful person gives; and, where a tool checks its own lists, the tool's check of the same
// files, which must agree with that verdict.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/Support.h"
#include "verify/DigestCheck.h"
#include "verify/FileCheck.h"
#include "window/work/Messages.h"

using namespace zelvar::verify;

namespace {

// Row is one judgement the corpus asks for, as corpus.tsv gives it (see make_corpus.py): "*" in
// a field is not told.
struct Row {
  std::string name, variant, text, chosen, subject;
  std::vector<std::string> expect;  // the kinds the verdict may be
  std::string lines, tied, algorithm, sentence;
  std::vector<std::string> check;  // the tool's own check, "{}" standing for the text's file
  std::string sums;                // the text's file name in that check
  std::string checks;              // the file of what the tool checks: the text or a part of it
};

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  if (!text.empty() && text.back() == separator) parts.emplace_back();
  return parts;
}

// Unescaped is a field of corpus.tsv with "\\", "\t" and "\n" read back.
std::string Unescaped(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\' || i + 1 == field.size()) {
      out += field[i];
      continue;
    }
    const char next = field[++i];
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
  }
  return out;
}

std::vector<Row> ReadRows(const std::string& folder) {
  std::vector<Row> rows;
  std::istringstream in(ReadFile(folder + "/corpus.tsv"));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line.starts_with("#")) continue;
    std::vector<std::string> f = Split(line, '\t');
    if (f.size() != 13) {
      ADD_FAILURE() << "a row of corpus.tsv has " << f.size() << " fields: " << line;
      continue;
    }
    for (std::string& field : f) field = Unescaped(field);
    rows.push_back({f[0], f[1], f[2], f[3], f[4], Split(f[5], '|'), f[6], f[7], f[8], f[9],
                    f[10].empty() ? std::vector<std::string>{} : Split(f[10], '\x1f'), f[11],
                    f[12]});
  }
  return rows;
}

// Judged is the judgement on a file of bytes named file, as the window's worker makes it: the
// first read computes what the text calls for, with MD5 as "calc" gives it, and later reads
// what the judgement still wants; the bytes come in uneven pieces.
Judgement Judged(const std::string& text, const std::string& file, const std::string& bytes) {
  FileCheck check(text, file);
  auto feed = [&] {
    for (std::size_t at = 0, piece = 1; at < bytes.size(); at += piece, piece = piece * 3 + 1)
      check.Feed(bytes.data() + at, std::min(piece, bytes.size() - at));
  };
  feed();
  for (bool again = check.PassEnded(OpenSslMd5Hex(bytes)); again; again = check.PassEnded()) feed();
  return check.Judge();
}

// KindOf is the kind of verdict a judgement gives, in the corpus's words.
std::string KindOf(const Judgement& judgement) {
  if (judgement.verdict() == Verdict::Match) return "match";
  if (judgement.verdict() == Verdict::Mismatch) return "mismatch";
  if (judgement.finding == Finding::NoDigest) return "nodigest";
  if (judgement.finding == Finding::Unsaid) return "unsaid";
  return "unchecked";
}

// Folded is an algorithm's name without case or punctuation: "SHA-512/256" and "sha512256".
std::string Folded(std::string_view name) {
  std::string out;
  for (const char c : name)
    if (std::isalnum(static_cast<unsigned char>(c)))
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Base(const std::string& name) {
  const std::size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : separator) + part;
  return out;
}

// Said is what the judgement tells, for a disagreement's report: its kind, lines and name, and
// the window's sentence.
std::string Said(const Judgement& judgement) {
  return KindOf(judgement) + " lines " + std::to_string(judgement.lines.first) + "-" +
         std::to_string(judgement.lines.last) + " name \"" + judgement.name + "\" (" +
         zelvar::window::messages::Verdict(judgement).toStdString() + ")";
}

// Fault is how a judgement departs from the row's expectation: empty when it agrees; else
// the tally it counts in and what is wrong.
struct Fault {
  std::string tally, what;
};
Fault FaultOf(const Row& row, const Judgement& judgement) {
  const std::string got = KindOf(judgement);
  auto expected = [&](const std::string& kind) {
    return std::ranges::find(row.expect, kind) != row.expect.end();
  };
  if (!expected(got)) {
    if (got == "match") return {"wrong", "a ✓"};
    if (got == "mismatch") return {"false", "a ✗"};
    if (!expected("nodigest") && !expected("unchecked")) return {"silent", "no verdict"};
    return {"other", "another kind"};
  }
  if (got != "match" && got != "mismatch") return {};
  // A file that differs from every digest of a text that names no file differs whichever line
  // the verdict names: none matching says it.
  const bool untied = got == "mismatch" && row.tied == "*";
  if (row.lines != "*" && !untied) {
    bool on = false;
    for (const std::string& line : Split(row.lines, ',')) {
      const std::size_t n = std::stoul(line);
      on = on || (judgement.lines.first <= n && n <= judgement.lines.last);
    }
    if (!on) return {"other", "the lines " + row.lines + " expected"};
  }
  if (row.tied != "*") {
    if (judgement.name != row.tied) return {"other", "the name \"" + row.tied + "\" expected"};
    const bool forFile = !row.tied.empty() && Base(row.tied) == Base(row.chosen);
    if (judgement.forFile != forFile) return {"other", "the name as the file's or not"};
  }
  if (!row.algorithm.empty() && Folded(AlgorithmName(judgement.algorithm)) != Folded(row.algorithm))
    return {"other", row.algorithm + " expected"};
  const std::string sentence = zelvar::window::messages::Verdict(judgement).toStdString();
  if (!row.sentence.empty() && !sentence.starts_with(row.sentence))
    return {"other", "\"" + row.sentence + "\" expected"};
  return {};
}

// ToolPasses tells whether the tool's own check of the row's text passes in a copy of the
// release folder where the subject holds bytes.
bool ToolPasses(const Row& row, const std::string& folder, const std::string& bytes,
                std::string& said) {
  TempDir twin;
  for (const auto& entry : std::filesystem::directory_iterator(folder + "/rel"))
    std::filesystem::copy(entry.path(), twin.Path(entry.path().filename().string()),
                          std::filesystem::copy_options::recursive);
  std::filesystem::remove(twin.Path(row.subject));
  twin.Write(row.subject, bytes);
  twin.Write(row.sums, ReadFile(folder + "/" + row.checks));
  std::vector<std::string> args = row.check;
  for (std::string& arg : args)
    if (arg == "{}") arg = row.sums;
  const RunResult run =
      RunProgram("/usr/bin/env", args, {.cwd = twin.path(), .timeoutSeconds = 60});
  said = Joined(row.check, " ") + ": " + run.out + run.err;
  return run.status == 0;
}

TEST(Corpus, EveryTextIsJudgedAsACarefulReaderJudgesIt) {
  TempDir folder;
  const RunResult made = RunProgram(
      "/usr/bin/env", {"python3", ZELVAR_CORPUS_SCRIPT, folder.path()}, {.timeoutSeconds = 600});
  ASSERT_EQ(made.status, 0) << made.err;
  const std::vector<Row> rows = ReadRows(folder.path());
  ASSERT_FALSE(rows.empty());

  std::map<std::string, std::size_t> tally;
  std::set<std::string> texts;
  std::vector<std::string> faults, tools;
  std::size_t checks = 0;
  for (const Row& row : rows) {
    texts.insert(row.text);
    const std::string text = ReadFile(folder.path() + "/" + row.text);
    const std::string bytes = ReadFile(folder.path() + "/var/" + row.variant);
    const Judgement judgement = Judged(text, "/home/user/Downloads/" + row.chosen, bytes);
    const Fault fault = FaultOf(row, judgement);
    const std::string expected = Joined(row.expect, "|") + " lines " + row.lines + " name \"" +
                                 row.tied + "\"" +
                                 (row.sentence.empty() ? "" : " (" + row.sentence + ")");
    if (!fault.tally.empty()) {
      ++tally[fault.tally];
      faults.push_back(row.name + " [" + row.variant + "] (" + row.text + "): " + fault.what +
                       "; expected " + expected + "; got " + Said(judgement));
    }
    if (row.check.empty()) continue;
    ++checks;
    std::string said;
    const bool passes = ToolPasses(row, folder.path(), bytes, said);
    const bool match = std::ranges::find(row.expect, "match") != row.expect.end();
    const bool mismatch = std::ranges::find(row.expect, "mismatch") != row.expect.end();
    if ((passes && mismatch) || (!passes && match)) {
      tools.push_back(row.name + " [" + row.variant + "]: expected " + expected + "; " + said);
    }
  }
  const std::string counts =
      "corpus: " + std::to_string(texts.size()) + " texts, wrong ✓ " +
      std::to_string(tally["wrong"]) + ", false ✗ " + std::to_string(tally["false"]) + ", silent " +
      std::to_string(tally["silent"]) + ", other " + std::to_string(tally["other"]);
  std::cout << counts << "\n"
            << "tools: " << checks << " checks, " << tools.size() << " disagree\n";
  EXPECT_GE(texts.size(), 300U);
  EXPECT_TRUE(faults.empty()) << counts << "\n" << Joined(faults, "\n");
  EXPECT_TRUE(tools.empty()) << "the tools' own checks disagree with the corpus:\n"
                             << Joined(tools, "\n");
}

}  // namespace
