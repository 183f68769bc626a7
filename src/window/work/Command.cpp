#include "window/work/Command.h"

#include <QByteArrayView>
#include <QStringDecoder>
#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>

#include "unwrap/Unwrap.h"
#include "verify/FileCheck.h"
#include "window/work/Messages.h"
#include "window/work/Picture.h"

namespace zelvar::window {

namespace {

// Collector keeps the start of a result as it streams, and counts its bytes and those of its text.
class Collector : public ops::Sink {
 public:
  Collector(ops::Operation operation, std::size_t headLimit)
      : text_(operation, nullptr), headLimit_(headLimit) {}

  io::Failure Write(const char* data, std::size_t n) override {
    text_.Write(data, n);
    head_.append(data, std::min(n, headLimit_ - head_.size()));
    size_ += n;
    return {};
  }

  Collected Take(ops::Outcome outcome) {
    if (!outcome.ok()) return {std::move(outcome), {}, 0, 0};
    return {std::move(outcome), std::move(head_), size_, text_.Length()};
  }

 private:
  ops::ResultText text_;
  std::size_t headLimit_;
  std::string head_;
  std::uint64_t size_ = 0;
};

// Feeding is progress that also feeds every byte read to check, when the pass under way computes
// a digest besides MD5.
ops::Progress Feeding(const ops::Progress& progress,
                      const std::shared_ptr<verify::FileCheck>& check) {
  ops::Progress feeding = progress;
  feeding.tap = nullptr;
  if (check && check->Feeds())
    feeding.tap = [check](const char* data, std::size_t n) { check->Feed(data, n); };
  return feeding;
}

}  // namespace

verify::Judgement JudgeFile(const std::shared_ptr<verify::FileCheck>& check,
                            const ops::Progress& progress, const Command& command, Collected& end,
                            const OperationRunner& run) {
  const Command again{ops::Operation::Digest,
                      ops::Source::File(command.source.value, end.outcome.identity)};
  for (bool more = check->PassEnded(end.head); more; more = check->PassEnded()) {
    const Collected pass = RunCommand(again, run, 64, Feeding(progress, check));
    if (pass.outcome.status == ops::Outcome::Status::Cancelled) {
      end.outcome = pass.outcome;
      return {};
    }
    if (!pass.outcome.ok()) break;
  }
  return check->Judge();
}

namespace {

// Recoded is decoded bytes that are text in an encoding other than UTF-8, in UTF-8.
struct Recoded {
  std::string text;
  QString encoding;
  bool mark = false;
};

// Recode reads bytes as text in charset, the encoding the pasted text named, or, when it named
// none or UTF-8, as UTF-16 when they are (unwrap::Utf16Text); nothing when they are neither or
// do not read as that text.
std::optional<Recoded> Recode(std::string_view bytes, const std::string& charset) {
  const QString named = QString::fromStdString(charset).toUpper();
  Recoded recoded;
  const bool unicode = named.isEmpty() || named == QStringLiteral("UTF-8") ||
                       named == QStringLiteral("UTF8") || named == QStringLiteral("US-ASCII");
  if (!unicode) {
    recoded.encoding = named;
  } else if (std::optional<unwrap::Utf16> utf16 = unwrap::Utf16Text(bytes)) {
    recoded.encoding = utf16->bigEndian ? QStringLiteral("UTF-16BE") : QStringLiteral("UTF-16LE");
    recoded.mark = utf16->mark;
  } else {
    return std::nullopt;
  }
  QStringDecoder decoder(recoded.encoding.toLatin1().constData());
  if (!decoder.isValid()) return std::nullopt;
  const QString text =
      decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (decoder.hasError() || text.contains(QChar(0))) return std::nullopt;
  const QByteArray utf8 = text.toUtf8();
  recoded.text.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
  return recoded;
}

// IsText tells that a text stands for bytes: UTF-8 without a zero byte. Bytes that are only the
// start of a result may end inside a character, whose first bytes then count as text.
bool IsText(std::string_view bytes, bool whole) {
  if (bytes.find('\0') != std::string_view::npos) return false;
  if (!whole) {
    // A character takes at most four bytes: a sequence cut off is among the last three.
    std::size_t cut = bytes.size();
    for (std::size_t back = 0; back < 3 && cut > 0; ++back) {
      const auto byte = static_cast<unsigned char>(bytes[cut - 1]);
      if (byte < 0x80) break;
      --cut;
      if (byte >= 0xC0) break;  // the lead byte of the last character
    }
    bytes = bytes.substr(0, cut);
  }
  return QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())).isValidUtf8();
}

}  // namespace

std::shared_ptr<const Command> UnwrapDecode(std::shared_ptr<const Command> command,
                                            unwrap::Findings& findings) {
  findings = {};
  if (command->operation != ops::Operation::Decode ||
      command->source.kind != ops::Source::Kind::Text)
    return command;
  const std::string& pasted = command->source.value;
  const unwrap::Unwrapped unwrapped = unwrap::Unwrap(pasted);
  findings = unwrapped.findings();
  const std::string_view text = unwrapped.text();
  // A text with no wrapping is decoded as it is: no copy of a large one.
  if (text.data() == pasted.data() && text.size() == pasted.size()) return command;
  return std::make_shared<const Command>(
      Command{command->operation, ops::Source::Text(std::string(text), command->source.label)});
}

Collected RunCommand(const Command& command, const OperationRunner& run, std::size_t headLimit,
                     const ops::Progress& progress) {
  Collector collector(command.operation, headLimit);
  return collector.Take(run(command.operation, command.source, collector, progress));
}

CheckedRun RunChecked(const Command& command, const std::string* published,
                      const OperationRunner& run, const ops::Progress& progress) {
  std::shared_ptr<verify::FileCheck> check;
  if (published != nullptr && command.operation == ops::Operation::Digest &&
      command.source.kind == ops::Source::Kind::File)
    check = std::make_shared<verify::FileCheck>(*published, command.source.value);
  CheckedRun checked{
      RunCommand(command, run, kKeptWhole + 1, Feeding(progress, check)), {}, {}, {}};
  if (check && checked.collected.outcome.ok())
    checked.judgement = JudgeFile(check, progress, command, checked.collected, run);
  return checked;
}

Finished Finish(const std::shared_ptr<const Command>& made, CheckedRun checked,
                const QString& fallback, const unwrap::Findings& findings) {
  const Command& command = *made;
  Collected& end = checked.collected;
  Finished finished{std::move(end.outcome), {}, {}, {}};
  if (!finished.outcome.ok()) {
    // A refused text is told of with what was read of it: what it looks like instead of Base64.
    if (findings.Says()) finished.shown.note = messages::PastedFindings(findings);
    return finished;
  }
  const std::uint64_t size = end.size;
  const QString verdict =
      checked.told.isEmpty() ? messages::VerdictNote(checked.judgement) : checked.told;
  QString note = fallback;
  if (note.isEmpty()) note = verdict;
  std::optional<Picture> picture;
  const bool decoded = command.operation == ops::Operation::Decode;
  if (decoded && size <= kKeptWhole) picture = ReadPicture(end.head);
  std::optional<PictureSize> large;
  if (decoded && size > kKeptWhole) large = ProbePicture(end.head);
  // Text in another encoding is shown as text; its bytes stay the result.
  std::optional<Recoded> recoded;
  if (decoded && size <= kKeptWhole && !picture) recoded = Recode(end.head, findings.charset);
  // Decoded bytes are a text only up to their first zero byte.
  if (note.isEmpty() && picture) note = picture->note;
  if (note.isEmpty() && large) {
    note =
        messages::PictureTooLarge(large->format, large->size.width(), large->size.height(), size);
  }
  if (note.isEmpty() && recoded) note = messages::InEncoding(recoded->encoding, recoded->mark);
  // A text that looks like something else is said to be no Base64, which says the rest.
  if (note.isEmpty() && !recoded && end.textSize < size && findings.looks == unwrap::Looks::Unknown)
    note = findings.bytes ? messages::NotText() : messages::DecodedNotText(size);
  // What was read of a pasted text is said first.
  if (findings.Says()) {
    const QString said = messages::PastedFindings(findings);
    note = note.isEmpty() ? said : messages::NoteThen(said, note);
  }
  // The result is kept as its recipe: the text as it was, or the file in the state it was read in.
  KeptResult& result = finished.result;
  result = {command.operation, {made, &made->source}, {}, size <= kKeptWhole, size, true, {}};
  if (command.source.kind == ops::Source::Kind::File) {
    result.source = std::make_shared<const ops::Source>(
        ops::Source::File(command.source.value, finished.outcome.identity));
  }
  if (result.whole) result.bytes = end.head;
  result.text = command.operation != ops::Operation::Decode || IsText(end.head, result.whole);
  if (recoded) {
    end.head = std::move(recoded->text);
    end.textSize = end.head.size();
  }
  const verify::Verdict judged =
      checked.told.isEmpty() ? checked.judgement.verdict() : checked.toldVerdict;
  finished.shown = {std::move(end.head), end.textSize, judged,
                    !verdict.isEmpty(),  note,         picture ? picture->image : QImage()};
  return finished;
}

}  // namespace zelvar::window
