#include "verify/DigestCheck.h"

#include <algorithm>

#include "verify/Scan.h"

namespace zelvar::verify {

namespace {

// BaseNameIs tells whether name, as a text writes it, names a file of base name base: its last
// part after "/", or after "/" or "\" (a Windows path), is base.
bool BaseNameIs(std::string_view name, std::string_view base) {
  if (base.empty()) return false;
  for (std::string_view separators : {"/", "/\\"}) {
    const std::size_t at = name.find_last_of(separators);
    if ((at == std::string_view::npos ? name : name.substr(at + 1)) == base) return true;
  }
  return false;
}

// Folder is the name's file with its folder, as one key for every spelling of it: "./dl.iso",
// "*dl.iso" and "dl.iso" are one file, "dist\dl.iso" and "dist/dl.iso" too.
std::string Folder(std::string_view name) {
  std::string key(name);
  std::replace(key.begin(), key.end(), '\\', '/');
  for (;;) {
    if (key.starts_with("./")) {
      key.erase(0, 2);
    } else if (key.starts_with('*')) {
      key.erase(0, 1);
    } else {
      return key;
    }
  }
}

enum class State { Unjudged, Match, Differs };

// Judged is how a digest fares against the file: the reading that matches (the strongest one),
// or the one that differs, read first.
struct Judged {
  State state = State::Unjudged;
  const Reading* reading = nullptr;
  const PublishedDigest* digest = nullptr;
};

Judged JudgeOne(const PublishedDigest& digest, const ComputedDigests& computed) {
  Judged judged{State::Unjudged, nullptr, &digest};
  for (const Reading& reading : digest.readings) {
    const auto it = computed.find(reading.algorithm);
    if (it == computed.end()) continue;
    if (it->second == reading.hex) {
      if (judged.state != State::Match || judged.reading->algorithm < reading.algorithm)
        judged = {State::Match, &reading, &digest};
    } else if (judged.state == State::Unjudged ||
               (judged.state == State::Differs && !judged.reading->first && reading.first)) {
      judged = {State::Differs, &reading, &digest};
    }
  }
  return judged;
}

// Set is the digests taken together, all of which must match.
struct Set {
  std::vector<Judged> digests;
  State Outcome() const {
    bool match = false;
    for (const Judged& judged : digests) {
      if (judged.state == State::Differs) return State::Differs;
      match |= judged.state == State::Match;
    }
    return match ? State::Match : State::Unjudged;
  }
  // Strongest is the digest of the strongest reading in the state asked for.
  const Judged* Strongest(State state) const {
    const Judged* strongest = nullptr;
    for (const Judged& judged : digests) {
      if (judged.state == state &&
          (strongest == nullptr || strongest->reading->algorithm < judged.reading->algorithm))
        strongest = &judged;
    }
    return strongest;
  }
};

std::string Lines(std::size_t first, std::size_t last) {
  if (first == last) return "line " + std::to_string(first);
  return "lines " + std::to_string(first) + "\u2013" + std::to_string(last);
}

std::string Lines(const Reading& reading) {
  return Lines(reading.line, reading.lastLine);
}

std::string Name(const Judged& judged) {
  return std::string(AlgorithmName(judged.reading->algorithm));
}

// Differs is the start of a sentence that says judged differs: lines that may be one digest
// wrapped, or a digest on each, are said to differ both ways.
std::string Differs(const Judged& judged) {
  const PublishedDigest& digest = *judged.digest;
  const bool apart = std::any_of(digest.readings.begin(), digest.readings.end(),
                                 [&](const Reading& r) { return r.lastLine < digest.lastLine; });
  if (apart)
    return "\u2717 " + Lines(digest.line, digest.lastLine) +
           " differ, as one digest and line by line";
  return "\u2717 " + Name(judged) + " differs from " + Lines(*judged.reading);
}

}  // namespace

DigestCheck::DigestCheck(std::string_view text, std::string_view fileName) {
  blank_ = text.find_first_not_of(" \t\r\n") == std::string_view::npos;
  Scan scan = ScanText(text);
  foreign_ = scan.foreign;
  const std::size_t slash = fileName.rfind('/');
  base_ = std::string(slash == std::string_view::npos ? fileName : fileName.substr(slash + 1));
  for (const PublishedDigest& digest : scan.digests) {
    if (BaseNameIs(digest.name, base_)) counted_.push_back(digest);
  }
  namesFile_ = !counted_.empty();
  if (!namesFile_) counted_ = std::move(scan.digests);
  // The digests given for one name are taken together; so are those given without a name, one
  // after another, until a digest of a length already seen starts the next file's. A blank line
  // does not part them: an MD5 and a SHA-256 a paragraph apart are one file's far more often
  // than two files', and a match of the MD5 alone must not pass for the file's.
  std::set<std::size_t> lengths;
  std::size_t parts = 0;
  for (const PublishedDigest& digest : counted_) {
    if (!digest.name.empty()) {
      groups_.push_back("name " + Folder(digest.name));
      continue;
    }
    if (!lengths.insert(digest.readings.front().hex.size()).second) {
      lengths = {digest.readings.front().hex.size()};
      ++parts;
    }
    groups_.push_back("part " + std::to_string(parts));
  }
}

std::set<Algorithm> DigestCheck::Algorithms() const {
  std::set<Algorithm> algorithms;
  for (const PublishedDigest& digest : counted_) {
    for (const Reading& reading : digest.readings) {
      if (reading.first) algorithms.insert(reading.algorithm);
    }
  }
  return algorithms;
}

std::set<Algorithm> DigestCheck::More(const ComputedDigests& computed) const {
  std::set<Algorithm> more;
  if (Judge(computed).verdict == Verdict::Match) return more;
  // Of each digits not matched yet, the likeliest algorithm not computed yet: a b2sum digest,
  // after SHA-512, is BLAKE2b-512 far more often than SHA3-512, which a third read would try.
  for (const PublishedDigest& digest : counted_) {
    if (JudgeOne(digest, computed).state == State::Match) continue;
    std::set<std::string_view> tried;
    for (const Reading& reading : digest.readings) {
      if (!computed.contains(reading.algorithm) && tried.insert(reading.hex).second)
        more.insert(reading.algorithm);
    }
  }
  return more;
}

Judgement DigestCheck::Judge(const ComputedDigests& computed) const {
  if (counted_.empty()) {
    if (foreign_ != 0)
      return {Verdict::None, "no digest of a known kind (line " + std::to_string(foreign_) + ")"};
    return {Verdict::None, blank_ ? "" : "no digest in the source text"};
  }
  std::map<std::string_view, std::size_t> keys;
  std::vector<Set> sets;
  for (std::size_t i = 0; i < counted_.size(); ++i) {
    const auto [at, added] = keys.try_emplace(groups_[i], sets.size());
    if (added) sets.emplace_back();
    sets[at->second].digests.push_back(JudgeOne(counted_[i], computed));
  }
  auto first = [&](State state) {
    return std::find_if(sets.begin(), sets.end(),
                        [&](const Set& set) { return set.Outcome() == state; });
  };
  const auto matching = first(State::Match);
  const auto differing = first(State::Differs);
  if (namesFile_) {
    // Every digest given for the name must match; of names in other folders, one matching is
    // enough, and the others are said.
    auto others = [&](std::vector<Set>::const_iterator chosen) {
      std::vector<const Set*> rest;
      for (auto it = sets.cbegin(); it != sets.cend(); ++it) {
        if (it != chosen) rest.push_back(&*it);
      }
      return rest;
    };
    if (matching != sets.end()) {
      const Judged& best = *matching->Strongest(State::Match);
      std::string said = "\u2713 " + Name(best) + " matches " + Lines(*best.reading) + " (" +
                         best.digest->name + ")";
      const std::vector<const Set*> rest = others(matching);
      if (rest.size() == 1) {
        const PublishedDigest& other = *rest.front()->digests.front().digest;
        said += "; " + Lines(other.line, other.lastLine) + " names " + other.name;
      } else if (rest.size() > 1) {
        said += "; " + std::to_string(rest.size()) + " other folders' lines name " + base_;
      }
      return {Verdict::Match, said};
    }
    if (differing == sets.end()) return {};
    const Judged& worst = *differing->Strongest(State::Differs);
    std::string said = Differs(worst) + " (" + worst.digest->name + ")";
    const std::vector<const Set*> rest = others(differing);
    if (rest.size() == 1) {
      const PublishedDigest& other = *rest.front()->digests.front().digest;
      said += " and " + Lines(other.line, other.lastLine) + " (" + other.name + ")";
    } else if (rest.size() > 1) {
      said += " and " + std::to_string(rest.size()) + " other lines naming " + base_;
    }
    return {Verdict::Mismatch, said};
  }
  // No digest is given for the file: one set matching is enough, and what it is given for is
  // said.
  const std::string among = std::to_string(counted_.size()) + " digests";
  auto forName = [](const Judged& judged) {
    return judged.digest->name.empty() ? std::string() : ", which names " + judged.digest->name;
  };
  if (matching != sets.end()) {
    const Judged& best = *matching->Strongest(State::Match);
    std::string said = "\u2713 " + Name(best) + " matches " + Lines(*best.reading) + forName(best);
    if (best.digest->name.empty() && sets.size() > 1) said += ", one of " + among;
    return {Verdict::Match, said};
  }
  if (differing == sets.end()) return {};
  // A set of which some digests match tells which of its digests differ.
  auto partly = std::find_if(sets.begin(), sets.end(), [](const Set& set) {
    return set.Outcome() == State::Differs && set.Strongest(State::Match) != nullptr;
  });
  if (partly == sets.end() && sets.size() == 1) partly = sets.begin();
  if (partly != sets.end()) {
    const Judged& worst = *partly->Strongest(State::Differs);
    return {Verdict::Mismatch, Differs(worst) + forName(worst)};
  }
  const bool named = std::any_of(counted_.begin(), counted_.end(),
                                 [](const PublishedDigest& d) { return !d.name.empty(); });
  return {Verdict::Mismatch,
          "\u2717 none of " + among + " matches" + (named ? "; none names this file" : "")};
}

}  // namespace zelvar::verify
