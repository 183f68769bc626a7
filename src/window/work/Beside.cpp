#include "window/work/Beside.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>

#include "io/Fd.h"
#include "verify/FileCheck.h"
#include "window/work/Messages.h"
#include "window/work/Signature.h"

namespace zelvar::window {

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// WithoutTxt is name without a ".txt" at its end.
std::string_view WithoutTxt(std::string_view name) {
  return EndsWith(name, ".txt") ? name.substr(0, name.size() - 4) : name;
}

// WithoutCopyMark is name without the "(N)" a browser puts at the end of a second download's
// name, and the blank before it.
std::string_view WithoutCopyMark(std::string_view name) {
  if (name.empty() || name.back() != ')') return name;
  std::size_t open = name.size() - 1;
  while (open > 0 && name[open - 1] >= '0' && name[open - 1] <= '9') --open;
  if (open == 0 || open == name.size() - 1 || name[open - 1] != '(') return name;
  std::string_view kept = name.substr(0, open - 1);
  while (!kept.empty() && kept.back() == ' ') kept.remove_suffix(1);
  return kept.empty() ? name : kept;
}

// Plain is a name as a list's name is compared: in lower case, without a browser's copy mark and
// the ".txt" around it.
std::string Plain(std::string_view name) {
  const std::string lower = Lower(name);
  return std::string(WithoutTxt(WithoutCopyMark(WithoutTxt(lower))));
}

}  // namespace

std::optional<std::string> ReadListFile(int dir, const std::string& name) {
  io::Fd fd(::openat(dir, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  struct stat status {};
  if (!fd.Valid() || ::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_size < 0 || static_cast<std::uint64_t>(status.st_size) > kLargestBesideList)
    return std::nullopt;
  std::string text;
  std::array<char, 65536> buffer{};
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    text.append(buffer.data(), static_cast<std::size_t>(n));
    // A file that grew past the bound while it was read is no list either.
    if (text.size() > kLargestBesideList) return std::nullopt;
  }
  return text;
}

namespace {

// Judged is a list's judgement of the file, when it gave a verdict.
struct Judged {
  const BesideList* list;
  verify::Judgement judgement;
};

// Strongest is the judged list whose digest is of the strongest algorithm, the first of those.
const Judged& Strongest(const std::vector<const Judged*>& judged) {
  const Judged* strongest = judged.front();
  for (const Judged* j : judged) {
    if (j->judgement.algorithm > strongest->judgement.algorithm) strongest = j;
  }
  return *strongest;
}

QString ListName(const BesideList& list) {
  return QFile::decodeName(QByteArray::fromStdString(list.name));
}

// Sign adds to the verdict of checked, said in note, what gpgv found of the signature of list,
// named so: a signature that does not verify makes it a mismatch whatever the digests say.
void Sign(CheckedRun& checked, const QString& note, verify::Verdict verdict,
          const Signature& signature, const QString& list) {
  checked.told = note;
  checked.toldVerdict = verdict;
  switch (signature.state) {
    case Signature::State::None:
      return;
    case Signature::State::Good:
      checked.told = messages::AfterVerdict(
          note, messages::SignedBy(QString::fromStdString(signature.signer)));
      return;
    case Signature::State::Unknown:
      checked.told = messages::AfterVerdict(
          note, messages::SignedByUnknownKey(QString::fromStdString(signature.keyId)));
      return;
    case Signature::State::Unchecked:
      checked.told = messages::AfterVerdict(note, messages::SignatureUnchecked(list));
      return;
    case Signature::State::Bad:
      checked.told = messages::AfterVerdict(messages::SignatureFails(list), note);
      checked.toldVerdict = verify::Verdict::Mismatch;
      return;
  }
}

// SignatureOf is what gpgv says of the signature of list: its own clearsigned one, or the one
// beside it; None when it has neither.
Signature SignatureOf(const BesideList& list) {
  if (ClearsignedBody(list.bytes)) return CheckSignature(list.bytes, nullptr);
  if (list.signature) return CheckSignature(list.text, &*list.signature);
  return {};
}

// Tell sets the verdict of checked from what each list judged, and from the signatures of those
// that judged: one that does not verify is not what its publisher signed, whichever list the
// verdict names; else the named list's signature is told.
void Tell(CheckedRun& checked, const std::vector<Judged>& judged) {
  std::vector<const Judged*> matches, differs;
  for (const Judged& j : judged) {
    const verify::Verdict verdict = j.judgement.verdict();
    if (verdict == verify::Verdict::Match) matches.push_back(&j);
    if (verdict == verify::Verdict::Mismatch) differs.push_back(&j);
  }
  if (matches.empty() && differs.empty()) return;
  const Judged* named = nullptr;
  QString note;
  verify::Verdict verdict = verify::Verdict::Mismatch;
  if (differs.empty()) {
    named = &Strongest(matches);
    note = messages::BesideMatch(named->judgement, ListName(*named->list));
    verdict = verify::Verdict::Match;
  } else if (matches.empty()) {
    named = &Strongest(differs);
    note = messages::BesideDiffers(named->judgement, ListName(*named->list));
  } else {
    named = &Strongest(differs);
    const Judged& match = Strongest(matches);
    note = messages::BesideDisagree(named->judgement, ListName(*named->list), match.judgement,
                                    ListName(*match.list));
  }
  checked.judgement = named->judgement;
  std::vector<const Judged*> others = matches;
  others.insert(others.end(), differs.begin(), differs.end());
  for (const Judged* j : others) {
    if (j == named) continue;
    if (const Signature signature = SignatureOf(*j->list); signature.state == Signature::State::Bad)
      return Sign(checked, note, verdict, signature, ListName(*j->list));
  }
  Sign(checked, note, verdict, SignatureOf(*named->list), ListName(*named->list));
}

}  // namespace

int BesideListKind(std::string_view name, std::string_view base) {
  const std::string lower = Lower(name);
  if (name == base) return 0;
  for (std::string_view signature : {".gpg", ".asc", ".sig", ".sign"}) {
    if (EndsWith(lower, signature)) return 0;
  }
  const std::string plain = Plain(name);
  const std::string file = Lower(base);
  for (std::string_view suffix :
       {".sha256", ".sha256sum", ".sha512", ".sha1", ".md5", ".b2", ".digests", ".checksum"}) {
    if (plain.size() == file.size() + suffix.size() && plain.starts_with(file) &&
        plain.ends_with(suffix))
      return 2;
  }
  for (std::string_view list :
       {"sha256sums", "sha512sums", "sha1sums", "md5sums", "b2sums", "checksums"}) {
    if (plain == list) return 1;
  }
  return plain.find("checksum") != std::string::npos ? 1 : 0;
}

std::vector<BesideList> FindBesideLists(const std::string& fileName) {
  const std::size_t slash = fileName.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : fileName.substr(0, slash);
  const std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  io::Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.Valid()) return {};
  std::vector<BesideList> found;
  {
    DIR* listing = ::fdopendir(::dup(dir.Get()));
    if (listing == nullptr) return {};
    while (const dirent* entry = ::readdir(listing)) {
      const int kind = BesideListKind(entry->d_name, base);
      if (kind != 0) found.push_back({entry->d_name, {}, kind == 2, {}, {}});
    }
    ::closedir(listing);
  }
  std::ranges::sort(found, [](const BesideList& a, const BesideList& b) {
    return a.sidecar != b.sidecar ? a.sidecar : a.name < b.name;
  });
  if (found.size() > kMostBesideLists) found.resize(kMostBesideLists);
  std::vector<BesideList> lists;
  for (BesideList& list : found) {
    std::optional<std::string> text = ReadListFile(dir.Get(), list.name);
    if (!text) continue;
    list.bytes = std::move(*text);
    list.text = ClearsignedBody(list.bytes).value_or(list.bytes);
    const verify::DigestCheck check(list.text, base);
    if (check.namesFile() || (list.sidecar && check.counted().size() == 1)) {
      for (const char* suffix : {".gpg", ".asc", ".sign", ".sig"}) {
        if (list.signature) break;
        list.signature = ReadListFile(dir.Get(), list.name + suffix);
      }
      lists.push_back(std::move(list));
    }
  }
  return lists;
}

CheckedRun RunPasted(const Command& command, const std::string& text, const OperationRunner& run,
                     const ops::Progress& progress) {
  const std::optional<std::string> body = ClearsignedBody(text);
  if (!body) return RunChecked(command, &text, run, progress);
  CheckedRun checked = RunChecked(command, &*body, run, progress);
  const verify::Verdict verdict = checked.judgement.verdict();
  if (!checked.collected.outcome.ok() || verdict == verify::Verdict::None) return checked;
  Sign(checked, messages::VerdictNote(checked.judgement), verdict, CheckSignature(text, nullptr),
       messages::PastedList());
  return checked;
}

CheckedRun RunBeside(const Command& command, const OperationRunner& run,
                     const ops::Progress& progress) {
  const std::vector<BesideList> lists = FindBesideLists(command.source.value);
  if (lists.empty()) {
    const std::string none;
    return RunChecked(command, &none, run, progress);
  }
  // Every list is fed the one first pass; only a list whose verdict is still open asks for another.
  std::vector<std::shared_ptr<verify::FileCheck>> checks;
  for (const BesideList& list : lists)
    checks.push_back(std::make_shared<verify::FileCheck>(list.text, command.source.value));
  ops::Progress feeding = progress;
  feeding.tap = nullptr;
  if (std::ranges::any_of(checks, [](const auto& check) { return check->Feeds(); })) {
    feeding.tap = [&checks](const char* data, std::size_t n) {
      for (const auto& check : checks) {
        if (check->Feeds()) check->Feed(data, n);
      }
    };
  }
  CheckedRun checked{RunCommand(command, run, kKeptWhole + 1, feeding), {}, {}, {}};
  if (!checked.collected.outcome.ok()) return checked;
  std::vector<Judged> judged;
  for (std::size_t i = 0; i < lists.size(); ++i) {
    judged.push_back({&lists[i], JudgeFile(checks[i], progress, command, checked.collected, run)});
    if (!checked.collected.outcome.ok()) return checked;
  }
  Tell(checked, judged);
  return checked;
}

}  // namespace zelvar::window
