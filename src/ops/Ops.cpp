#include "ops/Ops.h"

#include <memory>

#include "base64/Base64.h"
#include "io/InputFile.h"
#include "io/OutputFile.h"
#include "md5/Md5.h"

namespace zelvar::ops {

namespace {

// Pieces in which a source streams through. A whole number of lines for the encoder, so that a
// file's pieces need no carry between them; large enough that a system call per piece costs
// little, small enough to stay in the cache.
constexpr std::size_t kEncodePiece = base64::kLineBytes * 4096;
constexpr std::size_t kPiece = 256 * 1024;

// Blocks hands out a source's bytes piece by piece: slices of a text as they are, or a file's
// bytes read into one reused buffer, which the caller may change in place.
class Blocks {
 public:
  Blocks(const Source& source, std::size_t piece) : source_(source), piece_(piece) {}

  // Open opens a file source; the outcome is a failure when it cannot be read.
  Outcome Open() {
    if (source_.kind == Source::Kind::Text) {
      total_ = source_.value.size();
      return {};
    }
    if (std::error_code error = file_.Open(source_.value)) return Failed(error);
    total_ = file_.Size();
    buffer_.reset(new char[piece_]);
    return {};
  }

  // Next gives the next piece, or false at the end; error tells a failed read.
  bool Next(char*& data, std::size_t& n, std::error_code& error) {
    if (ended_) return false;
    if (source_.kind == Source::Kind::Text) {
      // The text's own bytes: decoding drops only CR and LF, which it does without changing them.
      data = const_cast<char*>(source_.value.data()) + done_;
      n = std::min(piece_, source_.value.size() - done_);
    } else {
      data = buffer_.get();
      n = file_.Read(buffer_.get(), piece_, error);
      if (error) return false;
    }
    done_ += n;
    ended_ = n < piece_;
    return n != 0 || !ended_;
  }

  std::uint64_t Done() const { return done_; }
  std::uint64_t Total() const { return total_; }

  static Outcome Failed(const std::error_code& error) {
    return Outcome::Failed(Outcome::Where::Source, error.message());
  }

 private:
  const Source& source_;
  std::size_t piece_;
  io::InputFile file_;
  std::unique_ptr<char[]> buffer_;
  std::uint64_t done_ = 0, total_ = 0;
  bool ended_ = false;
};

Outcome SinkFailed(const std::error_code& error) {
  return Outcome::Failed(Outcome::Where::Sink, error.message());
}

bool Cancelled(const Progress& progress) {
  return progress.cancel != nullptr && progress.cancel->load(std::memory_order_relaxed);
}

// Stream runs work on each piece of source, reporting progress after each and stopping when
// asked; work returns a sink error or nothing.
template <class Work>
Outcome Stream(const Source& source, std::size_t piece, const Progress& progress, Work work) {
  Blocks blocks(source, piece);
  if (Outcome opened = blocks.Open(); !opened.ok()) return opened;
  char* data;
  std::size_t n;
  std::error_code error;
  while (blocks.Next(data, n, error)) {
    if (Cancelled(progress)) return Outcome::Cancelled();
    if (std::error_code failed = work(data, n)) return SinkFailed(failed);
    if (progress.report) progress.report(blocks.Done(), blocks.Total());
  }
  if (error) return Blocks::Failed(error);
  if (Cancelled(progress)) return Outcome::Cancelled();
  return {};
}

Outcome Encode(const Source& source, Sink& sink, const Progress& progress) {
  base64::Encoder encoder;
  std::unique_ptr<char[]> text(new char[base64::Encoder::MaxOutput(kEncodePiece)]);
  Outcome outcome = Stream(source, kEncodePiece, progress, [&](const char* data, std::size_t n) {
    return sink.Write(text.get(), encoder.Feed(data, n, text.get()));
  });
  if (!outcome.ok()) return outcome;
  if (std::error_code error = sink.Write(text.get(), encoder.Finish(text.get())))
    return SinkFailed(error);
  return outcome;
}

Outcome Decode(const Source& source, Sink& sink, const Progress& progress) {
  base64::Decoder decoder;
  const bool file = source.kind == Source::Kind::File;
  std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[base64::Decoder::MaxOutput(kPiece)]);
  auto write = [&](std::size_t n) {
    return sink.Write(reinterpret_cast<const char*>(bytes.get()), n);
  };
  Outcome outcome = Stream(source, kPiece, progress, [&](char* data, std::size_t n) {
    // A file is decoded as its white-space-separated words joined together.
    if (file) n = base64::StripSpace(data, n);
    return write(decoder.Feed(data, n, bytes.get()));
  });
  if (!outcome.ok()) return outcome;
  bool ok = true;
  std::size_t last = decoder.Finish(bytes.get(), ok);
  if (!ok) return Outcome::Failed(Outcome::Where::Source, std::string(base64::kRefusal));
  if (std::error_code error = write(last)) return SinkFailed(error);
  return outcome;
}

Outcome Digest(const Source& source, Sink& sink, const Progress& progress) {
  md5::Digest digest;
  Outcome outcome = Stream(source, kPiece, progress, [&](const char* data, std::size_t n) {
    digest.Update(data, n);
    return std::error_code();
  });
  if (!outcome.ok()) return outcome;
  const std::string text = md5::Hex(digest.Final());
  if (std::error_code error = sink.Write(text.data(), text.size())) return SinkFailed(error);
  return outcome;
}

}  // namespace

Outcome Run(Operation operation, const Source& source, Sink& sink, const Progress& progress) {
  switch (operation) {
    case Operation::Encode:
      return Encode(source, sink, progress);
    case Operation::Decode:
      return Decode(source, sink, progress);
    case Operation::Digest:
      return Digest(source, sink, progress);
  }
  return {};
}

Outcome Save(std::string_view bytes, const std::string& name, const Progress& progress) {
  std::error_code error;
  std::unique_ptr<io::OutputFile> file = io::OutputFile::Open(name, error);
  if (error) return SinkFailed(error);
  for (std::size_t at = 0; at < bytes.size(); at += kPiece) {
    if (Cancelled(progress)) return Outcome::Cancelled();
    std::size_t n = std::min(kPiece, bytes.size() - at);
    if ((error = file->Write(bytes.data() + at, n))) return SinkFailed(error);
    if (progress.report) progress.report(at + n, bytes.size());
  }
  if ((error = file->Commit())) return SinkFailed(error);
  return {};
}

}  // namespace zelvar::ops
