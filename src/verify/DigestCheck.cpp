#include "verify/DigestCheck.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "verify/Scan.h"

namespace zelvar::verify {

namespace {

// BaseNameIs tells whether name, as a text writes it, names a file of base name base: its last
// part after "/", or after "/" or "\" (a Windows path), is base, or is it with a URL's escapes
// undone
// ("my%20dl.iso" is "my dl.iso").
bool BaseNameIs(std::string_view name, std::string_view base) {
  if (base.empty()) return false;
  for (std::string_view separators : {"/", "/\\"}) {
    const std::size_t at = name.find_last_of(separators);
    const std::string_view part = at == std::string_view::npos ? name : name.substr(at + 1);
    if (part == base) return true;
    if (part.find('%') != std::string_view::npos && Unescaped(part) == base) return true;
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

// Uncopied is the name a browser saved a second download of as base ("dl(1).iso", "dl (2).iso"),
// the copy's number taken out; empty when base is no such copy's name.
std::string Uncopied(std::string_view base) {
  const std::size_t dot = base.find('.');
  const std::size_t close = dot == std::string_view::npos ? base.size() : dot;
  if (close < 3 || base[close - 1] != ')') return {};
  const std::size_t open = base.rfind('(', close - 1);
  if (open == std::string_view::npos || open == 0 || open + 2 > close - 1) return {};
  const std::string_view number = base.substr(open + 1, close - 2 - open);
  if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return {};
  const std::size_t from = open > 0 && base[open - 1] == ' ' ? open - 1 : open;
  return std::string(base.substr(0, from)) + std::string(base.substr(close));
}

// PackageIs tells whether package ("dl-1.1.0") is what the file of base name base holds: base
// starts with it, in any case and with "_" for "-", followed by a "." or a "-" and what a
// package's file adds ("dl-1.1.0.crate", "dl_1.1.0-py3-none-any.whl").
bool PackageIs(std::string_view package, std::string_view base) {
  if (package.empty() || base.size() <= package.size()) return false;
  auto same = [](char a, char b) {
    auto fold = [](char c) {
      return c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    return fold(a) == fold(b);
  };
  for (std::size_t i = 0; i < package.size(); ++i) {
    if (!same(package[i], base[i])) return false;
  }
  return base[package.size()] == '.' || base[package.size()] == '-';
}

enum class State { Unjudged, Match, Differs };

// Judged is how a digest fares against the file: the meaning that matches (the strongest one),
// or the one that differs, read first.
struct Judged {
  State state = State::Unjudged;
  const Meaning* meaning = nullptr;
  const PublishedDigest* digest = nullptr;
};

Judged JudgeOne(const PublishedDigest& digest, const ComputedDigests& computed) {
  Judged judged{State::Unjudged, nullptr, &digest};
  for (const Meaning& meaning : digest.meanings) {
    const auto it = computed.find(meaning.algorithm);
    if (it == computed.end()) continue;
    if (it->second == meaning.hex) {
      if (judged.state != State::Match || Stronger(meaning.algorithm, judged.meaning->algorithm))
        judged = {State::Match, &meaning, &digest};
    } else if (judged.state == State::Unjudged ||
               (judged.state == State::Differs && !judged.meaning->first && meaning.first)) {
      judged = {State::Differs, &meaning, &digest};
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
  // Strongest is the digest of the strongest meaning in the state asked for.
  const Judged* Strongest(State state) const {
    const Judged* strongest = nullptr;
    for (const Judged& judged : digests) {
      if (judged.state == state &&
          (strongest == nullptr ||
           Stronger(judged.meaning->algorithm, strongest->meaning->algorithm)))
        strongest = &judged;
    }
    return strongest;
  }
};

// Pool settles the digests of one record that are alternatives, and those that outnumber the
// algorithms checked of their length (rhash's row of every algorithm holds MD4, MD5 and ED2K, all
// of 32 digits): at most as many as there are such algorithms are checked ones, so where one of
// them matches, those that do not are of algorithms not checked, and set aside.
void Pool(Set& set) {
  std::map<std::pair<std::size_t, std::size_t>, std::vector<Judged*>> pools;
  for (Judged& judged : set.digests) {
    const PublishedDigest& digest = *judged.digest;
    if (digest.record == 0 || digest.known != Known::Length) continue;
    pools[{digest.record, digest.meanings.front().hex.size()}].push_back(&judged);
  }
  // Two digests of one named algorithm in one record cannot both be the file's: they are
  // alternatives ("--hash=sha256:… --hash=sha256:…", one for each build), one matching enough.
  std::map<std::pair<std::size_t, Algorithm>, std::vector<Judged*>> alternatives;
  for (Judged& judged : set.digests) {
    const PublishedDigest& digest = *judged.digest;
    if (digest.record == 0 || digest.known == Known::Length || digest.meanings.size() != 1)
      continue;
    alternatives[{digest.record, digest.meanings.front().algorithm}].push_back(&judged);
  }
  for (auto& [key, pool] : alternatives) {
    if (pool.size() < 2 || std::none_of(pool.begin(), pool.end(),
                                        [](const Judged* j) { return j->state == State::Match; }))
      continue;
    for (Judged* judged : pool) {
      if (judged->state == State::Differs) judged->state = State::Unjudged;
    }
  }
  for (auto& [key, pool] : pools) {
    if (pool.size() <= Candidates(key.second / 2).size()) continue;
    if (std::none_of(pool.begin(), pool.end(),
                     [](const Judged* j) { return j->state == State::Match; }))
      continue;
    for (Judged* judged : pool) {
      if (judged->state == State::Differs) judged->state = State::Unjudged;
    }
  }
}

// Told is what a judgement tells of judged, a digest that matches or differs: its algorithm and
// lines; or, of digits that may be one digest wrapped or a digest on each line, that they differ
// both ways. forFile tells that its name is the file's.
Judgement Told(const Judged& judged, bool forFile) {
  const PublishedDigest& digest = *judged.digest;
  Judgement told;
  told.finding = judged.state == State::Match ? Finding::Matches : Finding::Differs;
  told.algorithm = judged.meaning->algorithm;
  told.lines = {judged.meaning->line, judged.meaning->lastLine};
  told.name = digest.name;
  told.forFile = forFile;
  const bool apart = std::any_of(digest.meanings.begin(), digest.meanings.end(),
                                 [&](const Meaning& r) { return r.lastLine < digest.lastLine; });
  if (told.finding == Finding::Differs && apart) {
    told.finding = Finding::DiffersBothWays;
    told.lines = {digest.line, digest.lastLine};
  }
  return told;
}

}  // namespace

DigestCheck::DigestCheck(std::string_view text, std::string_view fileName) {
  blank_ = text.find_first_not_of(std::string_view(" \t\r\n\0", 5)) == std::string_view::npos;
  Scan scan = ScanText(text);
  const std::size_t slash = fileName.rfind('/');
  base_ = std::string(slash == std::string_view::npos ? fileName : fileName.substr(slash + 1));
  copied_ = Uncopied(base_);
  for (PublishedDigest& digest : scan.digests) {
    // A mark the tool put before the name is no part of it, where the name is the file's so.
    if (digest.marked && !BaseNameIs(digest.name, base_) &&
        BaseNameIs(std::string_view(digest.name).substr(1), base_))
      digest.name.erase(0, 1);
    if (BaseNameIs(digest.name, base_)) counted_.push_back(digest);
  }
  for (const SetAside& aside : scan.aside) {
    if (BaseNameIs(aside.name, base_)) aside_.push_back(aside);
  }
  // A name of the file's with blanks ("my dl.iso") may be read as its last words ("dl.iso") where
  // the text does not show where it starts: those records are the file's then, so that another
  // name's record matching does not stand for it.
  for (std::size_t blank = base_.find(' ');
       counted_.empty() && aside_.empty() && blank != std::string::npos;
       blank = base_.find(' ', blank + 1)) {
    const std::string_view tail = std::string_view(base_).substr(blank + 1);
    for (const PublishedDigest& digest : scan.digests) {
      if (!tail.empty() && BaseNameIs(digest.name, tail)) counted_.push_back(digest);
    }
    for (const SetAside& aside : scan.aside) {
      if (!tail.empty() && BaseNameIs(aside.name, tail)) aside_.push_back(aside);
    }
  }
  // Else a lock file's entry of the package and version the file's name starts with is its.
  if (counted_.empty() && aside_.empty()) {
    for (const PublishedDigest& digest : scan.digests) {
      if (digest.name.empty() && PackageIs(digest.package, base_)) {
        counted_.push_back(digest);
        counted_.back().name = digest.package;
      }
    }
  }
  // A record that names the file is the file's, even when it holds only digests not checked
  // here: another name's record matching does not stand for it.
  namesFile_ = !counted_.empty() || !aside_.empty();
  if (!namesFile_) {
    counted_ = std::move(scan.digests);
    aside_ = std::move(scan.aside);
  }
  // The digests given for one name are taken together; so are those given without a name, one
  // after another, until a digest of a length already seen starts the next file's. A blank line
  // does not part them: an MD5 and a SHA-256 a paragraph apart are one file's far more often
  // than two files', and a match of the MD5 alone must not pass for the file's.
  // Digests whose algorithm the text names part by their algorithm, the others by their length;
  // the digests of one record (a row, an object) are one file's whatever their lengths.
  std::set<std::string> kinds;
  std::size_t parts = 0, record = 0;
  for (const PublishedDigest& digest : counted_) {
    if (!digest.name.empty()) {
      groups_.push_back("name " + Folder(digest.name));
      continue;
    }
    const std::string kind = digest.known == Known::Length
                                 ? std::to_string(digest.meanings.front().hex.size())
                                 : std::string(AlgorithmName(digest.meanings.front().algorithm));
    if (digest.record != 0 && digest.record == record) {
      kinds.insert(kind);
    } else if (!kinds.insert(kind).second || (digest.record != 0 && kinds.size() > 1)) {
      kinds = {kind};
      ++parts;
    }
    record = digest.record;
    groups_.push_back("part " + std::to_string(parts));
  }
}

std::set<Algorithm> DigestCheck::Algorithms() const {
  std::set<Algorithm> algorithms;
  for (const PublishedDigest& digest : counted_) {
    for (const Meaning& meaning : digest.meanings) {
      if (meaning.first) algorithms.insert(meaning.algorithm);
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
    for (const Meaning& meaning : digest.meanings) {
      if (!computed.contains(meaning.algorithm) && tried.insert(meaning.hex).second)
        more.insert(meaning.algorithm);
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
    case Finding::IdsOnly:
      break;
  }
  return Verdict::None;
}

Judgement DigestCheck::Judge(const ComputedDigests& computed) const {
  if (counted_.empty()) {
    Judgement none;
    const auto foreign = std::find_if(aside_.begin(), aside_.end(), [](const SetAside& aside) {
      return aside.what == Aside::NotChecked;
    });
    if (foreign != aside_.end()) {
      none.finding = Finding::UnknownKind;
      none.lines = {foreign->line, foreign->lastLine};
      none.notChecked = foreign->algorithm;
      none.name = foreign->name;
      none.forFile = namesFile_;
    } else if (!aside_.empty()) {
      none.finding = Finding::IdsOnly;
      none.ids = aside_.size();
      none.idKind = aside_.front().what;
      for (const SetAside& aside : aside_) {
        if (aside.what != none.idKind) none.idKind = Aside::Id;
      }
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
  for (Set& set : sets) Pool(set);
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
  // A download saved again under a copy's name ("dl(1).iso", "dl (2).iso") is judged by the
  // record of the name it was saved from.
  if (partly == sets.end() && !copied_.empty()) {
    partly = std::find_if(sets.begin(), sets.end(), [&](const Set& set) {
      return set.Outcome() == State::Differs &&
             BaseNameIs(set.digests.front().digest->name, copied_);
    });
  }
  if (partly != sets.end()) return Told(*partly->Strongest(State::Differs), false);
  Judgement none;
  none.finding = Finding::NoneMatches;
  none.digests = counted_.size();
  none.anyNamed = std::any_of(counted_.begin(), counted_.end(),
                              [](const PublishedDigest& d) { return !d.name.empty(); });
  return none;
}

}  // namespace zelvar::verify
