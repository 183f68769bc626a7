#include "verify/DigestCheck.h"

#include <algorithm>

#include "verify/Algorithms.h"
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
      if (judged.state != State::Match || Stronger(reading.algorithm, judged.reading->algorithm))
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
          (strongest == nullptr ||
           Stronger(judged.reading->algorithm, strongest->reading->algorithm)))
        strongest = &judged;
    }
    return strongest;
  }
};

// Told is what a judgement tells of judged, a digest that matches or differs: its algorithm and
// lines; or, of digits that may be one digest wrapped or a digest on each line, that they differ
// both ways. forFile tells that its name is the file's.
Judgement Told(const Judged& judged, bool forFile) {
  const PublishedDigest& digest = *judged.digest;
  Judgement told;
  told.finding = judged.state == State::Match ? Finding::Matches : Finding::Differs;
  told.algorithm = judged.reading->algorithm;
  told.lines = {judged.reading->line, judged.reading->lastLine};
  told.name = digest.name;
  told.forFile = forFile;
  const bool apart = std::any_of(digest.readings.begin(), digest.readings.end(),
                                 [&](const Reading& r) { return r.lastLine < digest.lastLine; });
  if (told.finding == Finding::Differs && apart) {
    told.finding = Finding::DiffersBothWays;
    told.lines = {digest.line, digest.lastLine};
  }
  return told;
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
  if (Judge(computed).verdict() == Verdict::Match) return more;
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

Verdict Judgement::verdict() const {
  switch (finding) {
    case Finding::Matches:
      return Verdict::Match;
    case Finding::Differs:
    case Finding::DiffersBothWays:
    case Finding::NoneMatches:
      return Verdict::Mismatch;
    case Finding::Unsaid:
    case Finding::NoDigest:
    case Finding::UnknownKind:
      break;
  }
  return Verdict::None;
}

Judgement DigestCheck::Judge(const ComputedDigests& computed) const {
  if (counted_.empty()) {
    Judgement none;
    if (foreign_ != 0) {
      none.finding = Finding::UnknownKind;
      none.lines = {foreign_, foreign_};
    } else if (!blank_) {
      none.finding = Finding::NoDigest;
    }
    return none;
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
    // enough, and the others are told.
    const auto chosen = matching != sets.end() ? matching : differing;
    if (chosen == sets.end()) return {};
    Judgement told = Told(*chosen->Strongest(chosen->Outcome()), true);
    told.others = sets.size() - 1;
    told.base = base_;
    if (told.others == 1) {
      const PublishedDigest& other = *sets[chosen == sets.begin() ? 1 : 0].digests.front().digest;
      told.otherLines = {other.line, other.lastLine};
      told.otherName = other.name;
    }
    return told;
  }
  // No digest is given for the file: one set matching is enough, and what it is given for is
  // told.
  if (matching != sets.end()) {
    Judgement told = Told(*matching->Strongest(State::Match), false);
    if (told.name.empty() && sets.size() > 1) told.digests = counted_.size();
    return told;
  }
  if (differing == sets.end()) return {};
  // A set of which some digests match tells which of its digests differ.
  auto partly = std::find_if(sets.begin(), sets.end(), [](const Set& set) {
    return set.Outcome() == State::Differs && set.Strongest(State::Match) != nullptr;
  });
  if (partly == sets.end() && sets.size() == 1) partly = sets.begin();
  if (partly != sets.end()) return Told(*partly->Strongest(State::Differs), false);
  Judgement none;
  none.finding = Finding::NoneMatches;
  none.digests = counted_.size();
  none.anyNamed = std::any_of(counted_.begin(), counted_.end(),
                              [](const PublishedDigest& d) { return !d.name.empty(); });
  return none;
}

}  // namespace zelvar::verify
