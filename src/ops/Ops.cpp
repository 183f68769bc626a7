#include "ops/Ops.h"

#include <sched.h>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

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

// kRing is how many pieces a file's reader may have read ahead of the work, counting the one the
// work holds. A thread that finds nothing to do sleeps until half the ring is ready for it, so
// the two wake each other once per half ring rather than once per piece: on a virtual machine a
// sleep and a wake cost tens of microseconds.
constexpr std::uint64_t kRing = 8;
constexpr std::uint64_t kHalf = kRing / 2;

// Piece is one read of a file: its bytes and the error that ended it, if any.
struct Piece {
  std::unique_ptr<char[]> data;
  std::size_t n = 0;
  std::error_code error;
};

// ReadAhead reads a file on a thread of its own into a ring of reused pieces, while the caller
// works on the pieces already read; each piece is read exactly as a single-threaded loop would,
// so the pieces, their sizes and a failing read come out alike.
class ReadAhead {
 public:
  ReadAhead(io::InputFile& file, std::size_t piece) : file_(file), piece_(piece) {
    for (Piece& slot : ring_) slot.data.reset(new char[piece]);
    thread_ = std::thread([this] { ReadAll(); });
  }

  ~ReadAhead() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    freed_.notify_one();
    thread_.join();
  }

  // Take gives the next piece; the one taken before goes back to the reader. The last piece is
  // short or carries an error.
  Piece& Take() {
    std::unique_lock lock(mutex_);
    if (taken_ != 0) {
      ++released_;
      if (read_ - released_ == kRing - kHalf) freed_.notify_one();
    }
    if (read_ == taken_) {
      filled_.wait(lock, [&] { return read_ - taken_ >= kHalf || (read_ != taken_ && last_); });
    }
    return ring_[taken_++ % kRing];
  }

 private:
  void ReadAll() {
    for (std::uint64_t next = 0;; ++next) {
      {
        std::unique_lock lock(mutex_);
        if (next - released_ == kRing) {
          freed_.wait(lock, [&] { return stop_ || next - released_ <= kRing - kHalf; });
        }
        if (stop_) return;
      }
      Piece& slot = ring_[next % kRing];
      slot.n = file_.Read(slot.data.get(), piece_, slot.error);
      const bool last = slot.error || slot.n < piece_;
      bool wake;
      {
        std::lock_guard lock(mutex_);
        read_ = next + 1;
        last_ = last;
        wake = last || read_ - taken_ == kHalf;
      }
      if (wake) filled_.notify_one();
      if (last) return;
    }
  }

  io::InputFile& file_;
  const std::size_t piece_;
  Piece ring_[kRing];
  std::mutex mutex_;
  std::condition_variable filled_, freed_;
  std::uint64_t read_ = 0, taken_ = 0, released_ = 0;  // pieces read, handed out, given back
  bool last_ = false, stop_ = false;
  std::thread thread_;
};

// Cores is how many processors this process may run on.
int Cores() {
  cpu_set_t set;
  return ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// Ahead tells whether a file may be read ahead on a second thread: it pays for work slower than
// the read (the digest, bound by its chain of dependent steps), but for the Base64 codecs, which
// outrun the read itself, moving each piece between two cores costs more than it hides; they
// share the reading between the cores instead (InLanes, below).
enum class Ahead { No, WhenItPays };

// Blocks hands out a source's bytes piece by piece: slices of a text as they are, or a file's
// bytes in buffers that the caller may change in place. With two cores or more, a file of more
// than a couple of pieces may be read ahead on a second thread, so that reading costs the work no
// time; with one, the two would only take turns, so the file is read between the pieces' work.
class Blocks {
 public:
  Blocks(const Source& source, std::size_t piece, Ahead ahead)
      : source_(source), piece_(piece), mayReadAhead_(ahead) {}

  // Open opens a file source; the outcome is a failure when it cannot be read.
  Outcome Open() {
    if (source_.kind == Source::Kind::Text) {
      total_ = source_.value.size();
      return {};
    }
    if (std::error_code error = file_.Open(source_.value)) return Failed(error);
    total_ = file_.Size();
    if (mayReadAhead_ == Ahead::WhenItPays && (total_ == 0 || total_ > 2 * piece_) && Cores() > 1) {
      try {
        ahead_ = std::make_unique<ReadAhead>(file_, piece_);
        return {};
      } catch (const std::system_error&) {
        // No thread to be had: the file is read between the pieces' work instead.
      }
    }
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
    } else if (ahead_) {
      Piece& piece = ahead_->Take();
      data = piece.data.get();
      n = piece.n;
      error = piece.error;
    } else {
      data = buffer_.get();
      n = file_.Read(buffer_.get(), piece_, error);
    }
    if (error) return false;
    done_ += n;
    ended_ = n < piece_;
    return n != 0 || !ended_;
  }

  // Seekable gives the opened file when it is a regular file not yet read, else null.
  io::InputFile* Seekable() {
    return source_.kind == Source::Kind::File && file_.Regular() && done_ == 0 ? &file_ : nullptr;
  }

  std::size_t PieceSize() const { return piece_; }
  std::uint64_t Done() const { return done_; }
  std::uint64_t Total() const { return total_; }

  static Outcome Failed(const std::error_code& error) {
    return Outcome::Failed(Outcome::Where::Source, error.message());
  }

 private:
  const Source& source_;
  std::size_t piece_;
  Ahead mayReadAhead_;
  io::InputFile file_;
  std::unique_ptr<ReadAhead> ahead_;  // declared after the file, so it stops before the file closes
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

// Stream runs work on each piece of an opened source, reporting progress after each and stopping
// when asked; work returns a sink error or nothing.
template <class Work>
Outcome Stream(Blocks& blocks, const Progress& progress, Work work) {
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

// Turns hands the sink from one lane to the other in the order of the pieces. Both lanes do the
// same work, so one that comes early mostly waits only for the other's write to end, and spinning
// a moment costs less than a sleep and a wake on a virtual machine. When the sink is slow (a pipe
// to a slower reader) the waits are long and spinning only takes the core from the reader, so a
// lane spins as long as spinning was enough the last time, and less each time it was not.
class Turns {
 public:
  static constexpr std::uint64_t kOver = ~std::uint64_t{0};

  // Wait waits until piece may write, spinning up to spins times first and adjusting spins to
  // how the wait went; false when the run is over first.
  bool Wait(std::uint64_t piece, int& spins) {
    for (int spin = 0; spin < spins; ++spin) {
      if (const std::uint64_t next = next_.load(std::memory_order_acquire); Ends(next, piece)) {
        spins = kMostSpins;
        return next == piece;
      }
      Relax();
    }
    spins = std::max(spins / 2, kFewestSpins);
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return Ends(next_.load(std::memory_order_acquire), piece); });
    return next_.load(std::memory_order_acquire) == piece;
  }

  static constexpr int kMostSpins = 1 << 10, kFewestSpins = 1 << 4;

  // Pass gives the sink to the piece after piece; End ends the run for both lanes.
  void Pass(std::uint64_t piece) { Set(piece + 1); }
  void End() { Set(kOver); }

 private:
  static bool Ends(std::uint64_t next, std::uint64_t piece) {
    return next == piece || next == kOver;
  }

  static void Relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }

  void Set(std::uint64_t next) {
    {
      std::lock_guard lock(mutex_);
      next_.store(next, std::memory_order_release);
    }
    changed_.notify_all();
  }

  std::atomic<std::uint64_t> next_{0};
  std::mutex mutex_;
  std::condition_variable changed_;
};

// InLanes works through a regular file on two threads at once, when it is large enough to pay and
// a second core is there: each thread, a lane, reads a piece at the piece's offset and prepares
// it, the one lane taking the even pieces and the other the odd, and then finishes it in the
// pieces' order, in turns. Reading, the bulk of the cost, is shared between the cores, and each
// piece stays on the core that read it. The file ends at its first short piece, as it would for
// one thread reading on.
//   prepare(lane, data, n, at, last) prepares the n bytes read at offset at into data, which it may
//     change; last tells the file's last piece. The two lanes prepare at the same time.
//   finish(lane) finishes the piece that lane last prepared, in order; it returns a sink error.
// Gives nothing, having read nothing, when the file is not to be worked through in lanes.
template <class Prepare, class Finish>
std::optional<Outcome> InLanes(Blocks& blocks, const Progress& progress, Prepare prepare,
                               Finish finish) {
  io::InputFile* file = blocks.Seekable();
  const std::size_t size = blocks.PieceSize();
  if (file == nullptr || file->Size() <= 2 * size || Cores() < 2) return std::nullopt;
  Turns turns;
  Outcome outcome;            // set only by the lane whose turn it is
  std::exception_ptr thrown;  // likewise: what prepare, finish or the progress threw
  auto run = [&](int lane) {
    std::unique_ptr<char[]> data;
    int spins = Turns::kMostSpins;
    for (std::uint64_t piece = lane;; piece += 2) {
      const std::uint64_t at = piece * size;
      std::error_code error;
      std::size_t n = 0;
      std::exception_ptr failed;
      try {
        if (!data) data.reset(new char[size]);
        n = file->ReadAt(data.get(), size, at, error);
        if (!error) prepare(lane, data.get(), n, at, n < size);
      } catch (...) {
        failed = std::current_exception();
      }
      const bool last = error || failed || n < size;
      if (!turns.Wait(piece, spins)) return;
      try {
        if (failed) {
          thrown = failed;
        } else if (Cancelled(progress)) {
          outcome = Outcome::Cancelled();
        } else if (error) {
          outcome = Blocks::Failed(error);
        } else if (std::error_code sinkError = finish(lane)) {
          outcome = SinkFailed(sinkError);
        } else if (progress.report) {
          progress.report(at + n, file->Size());
        }
      } catch (...) {
        thrown = std::current_exception();
      }
      if (last || thrown || !outcome.ok()) return turns.End();
      turns.Pass(piece);
    }
  };
  std::thread other;
  try {
    other = std::thread(run, 1);
  } catch (const std::system_error&) {
    return std::nullopt;  // no second thread to be had
  }
  run(0);
  other.join();
  if (thrown) std::rethrow_exception(thrown);
  return outcome;
}

Outcome Encode(const Source& source, Sink& sink, const Progress& progress) {
  Blocks blocks(source, kEncodePiece, Ahead::No);
  if (Outcome opened = blocks.Open(); !opened.ok()) return opened;
  const std::size_t most = base64::Encoder::MaxOutput(kEncodePiece);
  // In lanes, each piece (whole lines) is encoded as the continuation of the ones before it.
  std::unique_ptr<char[]> texts[2];
  std::size_t lengths[2] = {};
  const std::optional<Outcome> inLanes = InLanes(
      blocks, progress,
      [&](int lane, const char* data, std::size_t n, std::uint64_t at, bool last) {
        if (!texts[lane]) texts[lane].reset(new char[most]);
        base64::Encoder encoder(at);
        lengths[lane] = encoder.Feed(data, n, texts[lane].get());
        if (last) lengths[lane] += encoder.Finish(texts[lane].get() + lengths[lane]);
      },
      [&](int lane) { return sink.Write(texts[lane].get(), lengths[lane]); });
  if (inLanes) return *inLanes;

  base64::Encoder encoder;
  std::unique_ptr<char[]> text(new char[most]);
  Outcome outcome = Stream(blocks, progress, [&](const char* data, std::size_t n) {
    return sink.Write(text.get(), encoder.Feed(data, n, text.get()));
  });
  if (!outcome.ok()) return outcome;
  if (std::error_code error = sink.Write(text.get(), encoder.Finish(text.get())))
    return SinkFailed(error);
  return outcome;
}

Outcome Decode(const Source& source, Sink& sink, const Progress& progress) {
  Blocks blocks(source, kPiece, Ahead::No);
  if (Outcome opened = blocks.Open(); !opened.ok()) return opened;
  base64::Decoder decoder;
  const bool file = source.kind == Source::Kind::File;
  std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[base64::Decoder::MaxOutput(kPiece)]);
  auto decode = [&](const char* data, std::size_t n) {
    return sink.Write(reinterpret_cast<const char*>(bytes.get()),
                      decoder.Feed(data, n, bytes.get()));
  };
  // A file is decoded as its white-space-separated words joined together. In lanes, the pieces
  // are stripped at once and decoded in order, since where a piece's groups begin depends on the
  // characters before it.
  const char* stripped[2] = {};
  std::size_t kept[2] = {};
  std::optional<Outcome> inLanes = InLanes(
      blocks, progress,
      [&](int lane, char* data, std::size_t n, std::uint64_t, bool) {
        stripped[lane] = data;
        kept[lane] = base64::StripSpace(data, n);
      },
      [&](int lane) { return decode(stripped[lane], kept[lane]); });
  Outcome outcome = inLanes ? *inLanes : Stream(blocks, progress, [&](char* data, std::size_t n) {
    if (file) n = base64::StripSpace(data, n);
    return decode(data, n);
  });
  if (!outcome.ok()) return outcome;
  bool ok = true;
  std::size_t last = decoder.Finish(bytes.get(), ok);
  if (!ok) return Outcome::Failed(Outcome::Where::Source, std::string(base64::kRefusal));
  if (std::error_code error = sink.Write(reinterpret_cast<const char*>(bytes.get()), last))
    return SinkFailed(error);
  return outcome;
}

Outcome Digest(const Source& source, Sink& sink, const Progress& progress) {
  Blocks blocks(source, kPiece, Ahead::WhenItPays);
  if (Outcome opened = blocks.Open(); !opened.ok()) return opened;
  md5::Digest digest;
  Outcome outcome = Stream(blocks, progress, [&](const char* data, std::size_t n) {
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
  std::unique_ptr<io::OutputFile> file =
      io::OutputFile::Open(name, io::OutputFile::Reach::AsItComes, error);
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
