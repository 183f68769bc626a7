/*
 * Runs one conversion from the command line and then ends the process, so the form does not go on
 * as a window. Given arguments, FormCreate calls RunBatch, which scans the words, picks a path by
 * operation and kind of input, and returns the exit status. Encoding or decoding a file streams
 * fixed-size pieces straight to a sink, while text inputs and digests are first made whole in
 * ResultData. The input is opened, and checked when decoding, before the output is opened, and
 * each successful path ends in Commit.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "Base64.h"
#include "Batch.h"
#include "FileWords.h"
#include "InputFile.h"
#include "Main.h"
#include "Md5.h"
#include "Output.h"

using namespace platform;
using batch::Operation;

namespace {

// Pieces in which file inputs stream through: whole lines for the encoder, so that pieces join
// with a line break between them.
constexpr std::size_t kEncodePiece = 57 * 4096;
// Both decoding passes take a read shorter than this as the end of the file.
constexpr std::size_t kDecodePiece = 256 * 1024;

// Returns 1 so that a caller can report and leave in one statement.
int Fail(const std::string& name, const std::string& reason) {
  std::fprintf(stderr, "zelvar: %s: %s\n", name.empty() ? "(empty file name)" : name.c_str(),
               reason.c_str());
  return 1;
}

int Fail(const std::string& name, const std::error_code& error) {
  return Fail(name, error.message());
}

// Finish commits the output and reports how it went.
int Finish(batch::Sink& sink) {
  if (!sink.Commit()) return Fail(sink.Name(), sink.Error());
  return 0;
}

// StreamEncode writes the encoding of the whole file, made piece by piece.
int StreamEncode(zelvar::io::InputFile& in, const std::string& name, batch::Sink& sink) {
  std::unique_ptr<char[]> piece(new char[kEncodePiece]);
  // The call with a null output only asks for the size. The 2 extra bytes in front hold the CR LF,
  // so a line break and the piece after it go out in one write.
  std::unique_ptr<char[]> text(new char[Base64Encode(nullptr, kEncodePiece, nullptr) + 2]);
  text[0] = '\r';
  text[1] = '\n';
  bool first = true;
  for (;;) {
    std::error_code error;
    std::size_t got = in.Read(piece.get(), kEncodePiece, error);
    if (error) return Fail(name, error);
    // A file of exactly 57 * 4096 = 233472 bytes fills the first read and stops here on the
    // second, before a line break is written with nothing after it.
    if (got == 0) break;
    std::size_t size = Base64Encode(piece.get(), got, text.get() + 2) - 1;
    // Every piece but the first starts on a new line.
    if (!(first ? sink.Write(text.get() + 2, size) : sink.Write(text.get(), size + 2))) {
      return Fail(sink.Name(), sink.Error());
    }
    first = false;
    if (got < kEncodePiece) break;
  }
  return Finish(sink);
}

// CountCharacters is the number of non-white-space bytes of the file: the length of the text
// the decoder is given.
std::size_t CountCharacters(zelvar::io::InputFile& in, char* piece, std::error_code& error) {
  std::size_t total = 0;
  for (;;) {
    std::size_t got = in.Read(piece, kDecodePiece, error);
    // This 0 would pass the caller's multiple-of-4 test, so error must be looked at before the
    // count.
    if (error) return 0;
    total += Base64StripSpace(piece, got);
    if (got < kDecodePiece) return total;
  }
}

}  // namespace

void TForm1::FormCreate(TObject* /*Sender*/) {
  // Without arguments the form carries on as a window; otherwise this handler ends in exit and
  // does not return.
  if (ParamCount() == 0) return;
  int status;
  try {
    status = RunBatch();
  } catch (const std::bad_alloc&) {
    status = Fail("error", "out of memory");
  } catch (const std::exception& error) {
    status = Fail("error", error.what());
  }
  // Help texts written before a failure still go out.
  batch::Writer& console = batch::StandardOutputWriter();
  // A failed flush turns success into failure but leaves an earlier failure status as it is.
  if (!console.Flush() && status == 0) status = Fail("standard output", console.Error());
  ReleaseResult();
  ResultLength = 0;
  SetEnabled(false);
  SetVisible(false);
  std::exit(status);
}

int TForm1::RunBatch() {
  const bool stdoutOpen = batch::GuardStandardStreams();
  std::vector<std::string> words;
  for (int i = 1; i <= ParamCount(); ++i) words.push_back(ParamStr(i));
  batch::Writer& console = batch::StandardOutputWriter();
  const batch::Request request =
      batch::Scan(words, [&] { console.Write(batch::kHelpText.data(), batch::kHelpText.size()); });
  if (request.operation == Operation::None) {
    console.Write(batch::kNoOperation.data(), batch::kNoOperation.size());
  }

  std::unique_ptr<batch::Sink> sink;
  // Called only once the input has been opened or the result made, so an unreadable or refused
  // input never gets as far as opening the output. It reports its own failure, and callers just
  // return 1.
  auto openSink = [&]() -> bool {
    if (request.outputName.empty()) {
      sink = batch::StandardOutput(stdoutOpen);
      return true;
    }
    std::error_code error;
    sink = batch::OutputFile(request.outputName, error);
    if (error) Fail(request.outputName, error);
    return !error;
  };
  // The extra byte of capacity is for the closing zero, which ResultLength leaves out: "abc" takes
  // 4 bytes and has length 3.
  auto storeText = [&](const std::string& text) {
    StoreResult(text.data(), static_cast<std::int64_t>(text.size()),
                static_cast<std::int64_t>(text.size()) + 1);
    ResultData[text.size()] = 0;
  };

  const std::string& name = request.input;
  int status = 0;
  if (request.inputIsFile && request.operation == Operation::Encode) {
    zelvar::io::InputFile in;
    if (std::error_code error = in.Open(name)) return Fail(name, error);
    if (!openSink()) return 1;
    status = StreamEncode(in, name, *sink);
  } else if (request.inputIsFile && request.operation == Operation::Decode) {
    zelvar::io::InputFile in;
    if (std::error_code error = in.Open(name)) return Fail(name, error);
    std::unique_ptr<char[]> piece(new char[kDecodePiece]);
    std::error_code error;
    // The first pass only counts, since the length must be checked before any output is opened and
    // the decoder is built with the total. Rewind then lets the second pass read the same bytes
    // again.
    std::size_t characters = CountCharacters(in, piece.get(), error);
    if (!error) error = in.Rewind();
    if (error) return Fail(name, error);
    if (characters % 4 != 0) return Fail(name, kNotBase64);
    if (!openSink()) return 1;
    std::unique_ptr<char[]> bytes(new char[kDecodePiece / 4 * 3 + 3]);
    Base64PieceDecoder decoder(characters);
    std::size_t seen = 0;
    while (!sink->Stopped()) {
      std::size_t got = in.Read(piece.get(), kDecodePiece, error);
      if (error) return Fail(name, error);
      std::size_t n = Base64StripSpace(piece.get(), got);
      seen += n;
      // The file has grown since it was counted: with 8 characters counted and 12 seen, the new
      // piece is not decoded and the check after the loop fails the run.
      if (seen > characters) break;
      if (!sink->Write(bytes.get(), decoder.Feed(piece.get(), n, bytes.get()))) {
        return Fail(sink->Name(), sink->Error());
      }
      if (got < kDecodePiece) break;
    }
    // A stopped sink ends the loop early, so a lower count then says nothing about the file.
    // Returning here skips Commit.
    if (!sink->Stopped() && seen != characters) {
      return Fail(name, "the file changed while it was being read");
    }
    status = Finish(*sink);
  } else {
    // Text inputs, the digest of a file and no operation: the result is made whole first.
    switch (request.operation) {
      case Operation::Encode:
        storeText(Base64EncodeText(name));
        break;
      case Operation::Digest: {
        std::error_code error;
        std::string digest = request.inputIsFile ? Md5OfFile(name, &error) : Md5OfText(name);
        if (error) return Fail(name, error);
        storeText(digest);
        break;
      }
      case Operation::Decode: {
        if (Base64CharacterCount(name.data(), name.size()) % 4 != 0)
          return Fail("input", kNotBase64);
        // The first call measures for the allocation; the length kept is what the second call,
        // which does the decoding, returns.
        std::size_t size = Base64Decode(nullptr, name.size(), nullptr);
        StoreResult(nullptr, 0, static_cast<std::int64_t>(size));
        ResultLength =
            static_cast<std::int64_t>(Base64Decode(name.data(), name.size(), ResultData));
        break;
      }
      case Operation::None:
        break;
    }
    if (!openSink()) return 1;
    // With no operation there may be no result to write, yet the output is still opened and
    // committed.
    if (ResultData != nullptr && !sink->Write(reinterpret_cast<const char*>(ResultData),
                                              static_cast<std::size_t>(ResultLength))) {
      return Fail(sink->Name(), sink->Error());
    }
    status = Finish(*sink);
  }
  return status;
}
