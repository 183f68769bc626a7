#include "ops/Ops.h"

#include <iterator>
#include <memory>
#include <new>
#include <optional>

#include "base64/Base64.h"
#include "io/OutputFile.h"
#include "md5/Md5.h"
#include "ops/FileSink.h"
#include "ops/Patience.h"
#include "ops/Relay.h"
#include "ops/SourcePieces.h"
#include "ops/TwoLanes.h"

namespace zelvar::ops {

namespace {

// Pieces in which a source streams through. A whole number of lines for the encoder, so that a
// file's pieces need no carry between them; large enough that a system call per piece costs
// little, small enough to stay in the cache.
constexpr std::size_t kEncodePiece = base64::kLineBytes * 4096;
constexpr std::size_t kPiece = 256 * 1024;

// Read is outcome, told the state of the file that pieces read when it is done.
Outcome WithIdentity(Outcome outcome, const SourcePieces& pieces) {
  if (outcome.ok()) outcome.identity = pieces.Identity();
  return outcome;
}

// Named tells whether operation is a value of Operation. Its switch has no default, so that a
// value added to Operation fails the build (warnings are errors) until it is named here, and then
// the check below until it has its row in the table.
constexpr bool Named(Operation operation) {
  switch (operation) {
    case Operation::Encode:
    case Operation::Decode:
    case Operation::Digest:
      return true;
  }
  return false;
}

// OneRowEach tells whether kOperations holds a row for each value of Operation, at the place of
// its value, and no other row.
consteval bool OneRowEach() {
  for (int value = 0; value < 256; ++value) {
    const auto operation = static_cast<Operation>(value);
    const bool hasRow = static_cast<std::size_t>(value) < std::size(kOperations) &&
                        kOperations[value].operation == operation;
    if (Named(operation) != hasRow) return false;
  }
  return true;
}
static_assert(OneRowEach(), "kOperations needs a row for each value of Operation, in its order");

}  // namespace

Outcome rows::Encode(const Source& source, Sink& sink, const Progress& progress) {
  SourcePieces pieces(source, kEncodePiece, FileReading::BetweenPieces);
  if (Outcome opened = pieces.Open(); !opened.ok()) return opened;
  const std::size_t most = base64::Encoder::MaxOutput(kEncodePiece);
  if (io::InputFile* file = pieces.ForLanes()) {
    // Each piece (whole lines) is encoded as the continuation of the ones before it. Without
    // memory for both lanes' texts, one lane does.
    std::unique_ptr<char[]> texts[2];
    std::size_t lengths[2] = {};
    auto prepare = [&](int lane, std::span<char> piece, std::uint64_t at, bool last) {
      base64::Encoder encoder(at);
      lengths[lane] = encoder.Feed(piece.data(), piece.size(), texts[lane].get());
      if (last) lengths[lane] += encoder.Finish(texts[lane].get() + lengths[lane]);
    };
    auto finish = [&](int lane) { return sink.Write(texts[lane].get(), lengths[lane]); };
    texts[0].reset(new (std::nothrow) char[most]);
    texts[1].reset(new (std::nothrow) char[most]);
    if (texts[0] && texts[1]) {
      if (auto outcome = InTwoLanes(*file, kEncodePiece, progress, prepare, finish))
        return WithIdentity(*outcome, pieces);
    }
  }
  base64::Encoder encoder;
  std::unique_ptr<char[]> text(new char[most]);
  Outcome outcome = pieces.Stream(progress, [&](std::span<char> piece) {
    return sink.Write(text.get(), encoder.Feed(piece.data(), piece.size(), text.get()));
  });
  if (!outcome.ok()) return outcome;
  if (io::Failure failure = sink.Write(text.get(), encoder.Finish(text.get())))
    return Outcome::Failed(std::move(failure));
  return WithIdentity(outcome, pieces);
}

namespace {

// Check tells whether the decoder will accept the text of file, a regular file not yet read: it
// refuses only a text whose length, white space left out, is not a multiple of 4. The file then
// ends where the text checked ended, so that what the decode reads is what was accepted, however
// the file grows meanwhile; a refusal is told of source, the file's. Gives nothing when there is
// no memory to check with.
std::optional<Outcome> Check(const Source& source, io::InputFile& file, const Progress& progress) {
  std::unique_ptr<char[]> piece(new (std::nothrow) char[kPiece]);
  if (!piece) return std::nullopt;
  std::uint64_t characters = 0, at = 0;
  for (;;) {
    if (progress.Cancelled()) return Outcome::Cancelled();
    std::size_t got = 0;
    if (io::Failure failure = file.ReadAt(piece.get(), kPiece, at, got))
      return Outcome::Failed(std::move(failure));
    characters += base64::Characters({piece.get(), got}, base64::LeftOut::WhiteSpace);
    at += got;
    if (got < kPiece) break;
  }
  if (characters % 4 != 0) return Outcome::Failed({source.FailureSubject(), Refused(true)});
  file.EndAt(at);
  return Outcome();
}

// DecodeInLanes decodes file, a regular file not yet read, on two lanes and leaves decoder
// holding what the text's end holds. Where a piece's groups begin depends on the characters
// before it, which the piece before tells as soon as it is counted (what it leaves held): so
// each lane counts its piece, learns what is held before it and decodes it while the other lane
// does the same, and only the writes wait for the pieces' order. Gives nothing, having read
// nothing, when there is no memory or thread for two lanes.
std::optional<Outcome> DecodeInLanes(io::InputFile& file, Sink& sink, const Progress& progress,
                                     base64::Decoder& decoder) {
  using Held = base64::Decoder::Held;
  std::unique_ptr<std::uint8_t[]> bytes[2];
  for (auto& lane : bytes) {
    lane.reset(new (std::nothrow) std::uint8_t[base64::Decoder::MaxOutput(kPiece)]);
    if (!lane) return std::nullopt;
  }
  struct LanePiece {
    std::uint64_t index = 0;
    base64::Piece piece;
    Held after;  // what the piece leaves held
    std::size_t got = 0;
    bool decoded = false;
  };
  LanePiece lanes[2];
  Relay<Held> relay{Held{}};
  Patience patience[2];
  Held end;  // what the last piece finished leaves held
  auto decodeAfter = [&](int lane, Held before) {
    LanePiece& piece = lanes[lane];
    piece.after = piece.piece.HeldAfter(before);
    relay.Leave(piece.index, piece.after);
    base64::Decoder apart(before, piece.index * kPiece);
    piece.got = apart.Feed(piece.piece, bytes[lane].get());
    piece.decoded = true;
  };
  auto prepare = [&](int lane, std::span<char> piece, std::uint64_t at, bool) {
    lanes[lane] = LanePiece{};
    lanes[lane].index = at / kPiece;
    lanes[lane].piece = base64::Piece(piece, base64::LeftOut::WhiteSpace);
    if (std::optional<Held> before = relay.Take(lanes[lane].index, patience[lane]))
      decodeAfter(lane, *before);
  };
  auto finish = [&](int lane) {
    LanePiece& piece = lanes[lane];
    if (!piece.decoded) decodeAfter(lane, relay.InTurn(piece.index));
    end = piece.after;
    return sink.Write(reinterpret_cast<const char*>(bytes[lane].get()), piece.got);
  };
  std::optional<Outcome> outcome = InTwoLanes(file, kPiece, progress, prepare, finish);
  if (outcome) decoder = base64::Decoder(end, file.Size());
  return outcome;
}

}  // namespace

Outcome rows::Decode(const Source& source, Sink& sink, const Progress& progress) {
  SourcePieces pieces(source, kPiece, FileReading::BetweenPieces);
  if (Outcome opened = pieces.Open(); !opened.ok()) return opened;
  if (io::InputFile* regular = pieces.Unread(); regular != nullptr && sink.HoldsUntilAccepted()) {
    // A file's text can be checked whole before a byte is written, so that the sink need not
    // hold the result back: a pass that reads costs far less than a result's bytes kept aside.
    if (std::optional<Outcome> checked = Check(source, *regular, progress)) {
      if (!checked->ok()) return *checked;
      sink.Accepted();
    }
  }
  base64::Decoder decoder;
  std::optional<Outcome> outcome;
  if (io::InputFile* regular = pieces.ForLanes())
    outcome = DecodeInLanes(*regular, sink, progress, decoder);
  std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[base64::Decoder::MaxOutput(kPiece)]);
  // A file is decoded as its words joined together, a text as it stands.
  const bool file = source.kind == Source::Kind::File;
  const base64::LeftOut leftOut = file ? base64::LeftOut::WhiteSpace : base64::LeftOut::LineBreaks;
  if (!outcome) {
    outcome = pieces.Stream(progress, [&](std::span<char> piece) {
      const std::size_t got = decoder.Feed(base64::Piece(piece, leftOut), bytes.get());
      return sink.Write(reinterpret_cast<const char*>(bytes.get()), got);
    });
  }
  if (!outcome->ok()) return *outcome;
  bool ok = true;
  std::size_t last = decoder.Finish(bytes.get(), ok);
  if (!ok) return Outcome::Failed({source.FailureSubject(), Refused(file)});
  if (io::Failure failure = sink.Write(reinterpret_cast<const char*>(bytes.get()), last))
    return Outcome::Failed(std::move(failure));
  return WithIdentity(*outcome, pieces);
}

Outcome rows::Digest(const Source& source, Sink& sink, const Progress& progress) {
  SourcePieces pieces(source, kPiece, FileReading::AheadOnSecondCore, progress.tap);
  if (Outcome opened = pieces.Open(); !opened.ok()) return opened;
  md5::Digest digest;
  Outcome outcome = pieces.Stream(progress, [&](std::span<char> piece) {
    digest.Update(piece.data(), piece.size());
    return io::Failure();
  });
  if (!outcome.ok()) return outcome;
  const std::string text = md5::Hex(digest.Final());
  if (io::Failure failure = sink.Write(text.data(), text.size()))
    return Outcome::Failed(std::move(failure));
  return WithIdentity(outcome, pieces);
}

Outcome Run(Operation operation, const Source& source, Sink& sink, const Progress& progress) {
  try {
    return Describe(operation).run(source, sink, progress);
  } catch (const std::bad_alloc&) {
    // No memory for even one piece of the work on the source. This is where a thread that runs
    // operations (the batch run, the window's worker) learns of it with what failed named.
    return Outcome::Failed(
        {source.FailureSubject(), std::make_error_code(std::errc::not_enough_memory)});
  }
}

Outcome RunToFile(Operation operation, const Source& source, const std::string& name,
                  const Progress& progress) {
  FileSink sink(name, Describe(operation).heldUntilWhole ? io::OutputFile::Reach::WhenWhole
                                                         : io::OutputFile::Reach::AsItComes);
  return CommitResult(Run(operation, source, sink, progress), sink);
}

Outcome Save(std::string_view bytes, const std::string& name, const Progress& progress) {
  FileSink sink(name, io::OutputFile::Reach::AsItComes);
  Outcome outcome;
  for (std::size_t at = 0; at < bytes.size() && outcome.ok(); at += kPiece) {
    if (progress.Cancelled()) return Outcome::Cancelled();
    std::size_t n = std::min(kPiece, bytes.size() - at);
    if (io::Failure failure = sink.Write(bytes.data() + at, n))
      outcome = Outcome::Failed(std::move(failure));
    if (progress.report) progress.report(at + n, bytes.size());
  }
  return CommitResult(outcome, sink);
}

}  // namespace zelvar::ops
