#include "window/work/Command.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "unwrap/Unwrap.h"
#include "verify/FileDigests.h"

namespace zelvar::window {

namespace {

// Collector keeps the start of a result as it streams, and counts its bytes and those of its text.
class Collector : public ops::Sink {
 public:
  Collector(ops::Operation operation, std::size_t headLimit)
      : text_(operation, nullptr), headLimit_(headLimit) {}

  std::error_code Write(const char* data, std::size_t n) override {
    text_.Write(data, n);
    head_.append(data, std::min(n, headLimit_ - head_.size()));
    size_ += n;
    return {};
  }

  CommandEnd Take(ops::Outcome outcome) {
    if (!outcome.ok()) return {std::move(outcome), {}, 0, 0};
    return {std::move(outcome), std::move(head_), size_, text_.Length()};
  }

 private:
  ops::ResultText text_;
  std::size_t headLimit_;
  std::string head_;
  std::uint64_t size_ = 0;
};

// DigestsRead holds the digests other than MD5 a read of the file makes beside it.
struct DigestsRead {
  std::shared_ptr<verify::FileDigests> digests;
  ops::Progress progress;
};

// WithDigests is progress that also feeds every byte read to the digests of algorithms.
DigestsRead WithDigests(const ops::Progress& progress,
                        const std::set<verify::Algorithm>& algorithms) {
  DigestsRead read{std::make_shared<verify::FileDigests>(algorithms), progress};
  read.progress.read = nullptr;
  if (!read.digests->Empty()) {
    read.progress.read = [digests = read.digests](const char* data, std::size_t n) {
      digests->Update(data, n);
    };
  }
  return read;
}

// JudgeFile judges the file of a digest command that ended well against check, with the digests
// its first read made, reading it again while those leave the verdict open (see RunChecked).
verify::Judgement JudgeFile(const verify::DigestCheck& check, DigestsRead& first,
                            const Command& command, CommandEnd& end, const OperationRunner& run) {
  verify::ComputedDigests computed = first.digests->Final();
  computed[verify::Algorithm::Md5] = end.head;
  const Command again{ops::Operation::Digest,
                      ops::Source::File(command.source.value, end.outcome.read)};
  for (std::set<verify::Algorithm> more = check.More(computed); !more.empty();
       more = check.More(computed)) {
    DigestsRead next = WithDigests(first.progress, more);
    const CommandEnd reread = RunCommand(again, run, 64, next.progress);
    if (reread.outcome.status == ops::Outcome::Status::Cancelled) {
      end.outcome = reread.outcome;
      return {};
    }
    if (!reread.outcome.ok()) break;
    computed.merge(next.digests->Final());
    if (!std::ranges::all_of(more, [&](verify::Algorithm a) { return computed.contains(a); }))
      break;
  }
  return check.Judge(computed);
}

}  // namespace

std::shared_ptr<const Command> UnwrapDecode(std::shared_ptr<const Command> command,
                                            std::string& read) {
  read.clear();
  if (command->operation != ops::Operation::Decode ||
      command->source.kind != ops::Source::Kind::Text)
    return command;
  const std::string& pasted = command->source.value;
  const unwrap::Unwrapped unwrapped = unwrap::Unwrap(pasted);
  read = unwrapped.note();
  const std::string_view text = unwrapped.text();
  // A text with no wrapping is decoded as it is: no copy of a large one.
  if (text.data() == pasted.data() && text.size() == pasted.size()) return command;
  return std::make_shared<const Command>(
      Command{command->operation, ops::Source::Text(std::string(text), command->source.label)});
}

CommandEnd RunCommand(const Command& command, const OperationRunner& run, std::size_t headLimit,
                      const ops::Progress& progress) {
  Collector collector(command.operation, headLimit);
  ops::Outcome outcome = run(command.operation, command.source, collector, progress);
  // A runner of the tests' may fail a run itself, without naming what failed.
  if (outcome.status == ops::Outcome::Status::Failed && outcome.subject.empty())
    outcome.subject = command.source.FailureSubject();
  return collector.Take(std::move(outcome));
}

CheckedEnd RunChecked(const Command& command, const std::string* published,
                      const OperationRunner& run, const ops::Progress& progress) {
  std::optional<verify::DigestCheck> check;
  if (published != nullptr && command.operation == ops::Operation::Digest &&
      command.source.kind == ops::Source::Kind::File)
    check.emplace(*published, command.source.value);
  DigestsRead read =
      WithDigests(progress, check ? check->Algorithms() : std::set<verify::Algorithm>());
  CheckedEnd checked{RunCommand(command, run, kKeptWhole + 1, read.progress), {}};
  if (check && checked.end.outcome.ok())
    checked.judgement = JudgeFile(*check, read, command, checked.end, run);
  return checked;
}

}  // namespace zelvar::window
