/*
 * Turns labels, counts and the findings of the verify and unwrap code into the window's texts, in
 * the user's language. The functions keep no state and build their text anew on each call, so a
 * change of language shows at the next one. Verdict handles the findings without a compared digest
 * itself and leaves the others to Told, which adds to its sentence step by step. PastedFindings
 * picks a sentence by the kind of wrapping and, for most kinds, joins the pieces that
 * WrappingSaid, WhereSaid and AlphabetSaid give; there an empty piece means that nothing is to be
 * said.
 */
#include "window/work/Messages.h"

#include <QCoreApplication>
#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

namespace zelvar::window::messages {

namespace {

// T is source, a text of the window marked for translation where it is written, in the user's
// language.
QString T(const char* source) {
  // The context "Window" must be the same as in the QT_TRANSLATE_NOOP marks, since a text is
  // looked up by context and wording together. Where no translation is found, source itself comes
  // back.
  return QCoreApplication::translate("Window", source);
}

// LinesSaid is "line 3" or "lines 3–4".
QString LinesSaid(verify::LineRange lines) {
  if (lines.first == lines.last) return T(QT_TRANSLATE_NOOP("Window", "line %1")).arg(lines.first);
  return T(QT_TRANSLATE_NOOP("Window", "lines %1\u2013%2")).arg(lines.first).arg(lines.last);
}

// Said is a name, as the text the verdict is on writes it, in UTF-8.
QString Said(std::string_view name) {
  // The length is passed because a string_view need not end in a zero byte. Bytes that are not
  // valid UTF-8 come out as replacement characters.
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// Told is what a verdict on one digest says: that it matches or differs, then what else is told
// of its name and the others.
QString Told(const verify::Judgement& judgement) {
  using verify::Finding;
  const QString algorithm = Said(verify::AlgorithmName(judgement.algorithm));
  const QString lines = LinesSaid(judgement.lines);
  const QString name = Said(judgement.name);
  const bool match = judgement.finding == Finding::Matches;
  QString said;
  // Verdict calls this for Matches, Differs and DiffersBothWays alone, so the last branch stands
  // for DiffersBothWays; its text names the lines but no algorithm.
  if (match) {
    said = T(QT_TRANSLATE_NOOP("Window", "\u2713 %1 matches %2")).arg(algorithm, lines);
  } else if (judgement.finding == Finding::Differs) {
    said = T(QT_TRANSLATE_NOOP("Window", "\u2717 %1 differs from %2")).arg(algorithm, lines);
  } else {
    said = T(QT_TRANSLATE_NOOP("Window", "\u2717 %1 differ, as one digest and line by line"))
               .arg(lines);
  }
  if (!judgement.forFile) {
    if (!judgement.name.empty())
      return T(QT_TRANSLATE_NOOP("Window", "%1, which names %2")).arg(said, name);
    if (judgement.digests != 0) {
      return T(QT_TRANSLATE_NOOP("Window", "%1, one of %2 digests"))
          .arg(said, QString::number(judgement.digests));
    }
    return said;
  }
  // Names come from the text being checked and may hold a "%1" of their own. One arg call with all
  // the strings fills the places in a single pass and leaves such a name as it is; chained calls
  // would fill the place inside the name.
  said = T(QT_TRANSLATE_NOOP("Window", "%1 (%2)")).arg(said, name);
  if (judgement.others == 1) {
    const QString other = LinesSaid(judgement.otherLines);
    const QString otherName = Said(judgement.otherName);
    if (match) return T(QT_TRANSLATE_NOOP("Window", "%1; %2 names %3")).arg(said, other, otherName);
    return T(QT_TRANSLATE_NOOP("Window", "%1 and %2 (%3)")).arg(said, other, otherName);
  }
  // With more than one other line their names are not listed; the count and the shared base stand
  // for them.
  if (judgement.others > 1) {
    const QString count = QString::number(judgement.others);
    const QString base = Said(judgement.base);
    if (match) {
      return T(QT_TRANSLATE_NOOP("Window", "%1; %2 other folders' lines name %3"))
          .arg(said, count, base);
    }
    return T(QT_TRANSLATE_NOOP("Window", "%1 and %2 other lines naming %3")).arg(said, count, base);
  }
  return said;
}

// IdsSaid is "2 commit ids", "1 key fingerprint": how many runs of digits of a kind were set
// aside as no digests of a file.
QString IdsSaid(verify::Aside kind, std::size_t n) {
  const bool one = n == 1;
  // said holds the marked source text, still untranslated: QT_TRANSLATE_NOOP leaves the literal as
  // it is and only lets the translation tools find it. T does the lookup once, after the switch.
  const char* said = nullptr;
  switch (kind) {
    case verify::Aside::Commit:
      said = one ? QT_TRANSLATE_NOOP("Window", "%1 commit id")
                 : QT_TRANSLATE_NOOP("Window", "%1 commit ids");
      break;
    case verify::Aside::Fingerprint:
      said = one ? QT_TRANSLATE_NOOP("Window", "%1 key fingerprint")
                 : QT_TRANSLATE_NOOP("Window", "%1 key fingerprints");
      break;
    case verify::Aside::InfoHash:
      said = one ? QT_TRANSLATE_NOOP("Window", "%1 torrent info hash")
                 : QT_TRANSLATE_NOOP("Window", "%1 torrent info hashes");
      break;
    case verify::Aside::ETag:
      said = one ? QT_TRANSLATE_NOOP("Window", "%1 ETag") : QT_TRANSLATE_NOOP("Window", "%1 ETags");
      break;
    // Both kinds are told as plain ids; what was not checked is named by VerdictNote.
    case verify::Aside::NotChecked:
    case verify::Aside::Id:
      said = one ? QT_TRANSLATE_NOOP("Window", "%1 id") : QT_TRANSLATE_NOOP("Window", "%1 ids");
      break;
  }
  return T(said).arg(n);
}

// Count is a count as the notes on a pasted text give it: "12,345".
QString Count(std::uint64_t n) {
  return QString::fromStdString(unwrap::GroupedCount(n));
}

// BytesCount is a count of bytes as the notes give it: "1 byte", "1,217 bytes".
QString BytesCount(std::uint64_t n) {
  return n == 1 ? T(QT_TRANSLATE_NOOP("Window", "1 byte"))
                : T(QT_TRANSLATE_NOOP("Window", "%1 bytes")).arg(Count(n));
}

// LeftOutSaid names what was left out around a text's Base64.
QString LeftOutSaid(unsigned leftOut) {
  QStringList said;
  // leftOut is a set of bits, so several things can be named, in the order of these tests: quote
  // marks with spaces gives "quote marks and spaces".
  if (leftOut & unwrap::kByteOrderMark) said << T(QT_TRANSLATE_NOOP("Window", "byte order mark"));
  if (leftOut & unwrap::kQuoteMarks) said << T(QT_TRANSLATE_NOOP("Window", "quote marks"));
  if (leftOut & unwrap::kCurlMarks) said << T(QT_TRANSLATE_NOOP("Window", "curl's marks"));
  if (leftOut & unwrap::kSpaces) said << T(QT_TRANSLATE_NOOP("Window", "spaces"));
  if (leftOut & unwrap::kUrlEscapes) said << T(QT_TRANSLATE_NOOP("Window", "%XX escaping"));
  return said.join(T(QT_TRANSLATE_NOOP("Window", " and ")));
}

// AlphabetSaid names what the alphabet and padding read differ in from the standard form; empty
// for none.
QString AlphabetSaid(const unwrap::Findings& findings) {
  // The case of both must come first, or the URL-safe text alone would be returned and the missing
  // padding never told.
  if (findings.urlSafe && findings.unpadded)
    return T(QT_TRANSLATE_NOOP("Window", "URL-safe Base64 without padding"));
  if (findings.urlSafe) return T(QT_TRANSLATE_NOOP("Window", "URL-safe Base64"));
  if (findings.unpadded) return T(QT_TRANSLATE_NOOP("Window", "Base64 without padding"));
  return {};
}

// OutsideSaid says what the decoder made of the characters outside the alphabet.
QString OutsideSaid(const unwrap::Findings& findings) {
  // ascii and beyond count the characters outside the alphabet within and past ASCII, which were
  // read in different ways. With only the first the text says '/', with only the second 'A' for
  // each byte, and with 2 and 1 it says "'/', or 'A' for each byte of the 1 past ASCII" for 3
  // characters in all.
  const std::uint64_t count = findings.ascii + findings.beyond;
  QString readAs;
  if (findings.beyond == 0) {
    readAs = T(QT_TRANSLATE_NOOP("Window", "'/'"));
  } else if (findings.ascii == 0) {
    readAs = count == 1 ? T(QT_TRANSLATE_NOOP("Window", "'A' for each of its bytes"))
                        : T(QT_TRANSLATE_NOOP("Window", "'A' for each of their bytes"));
  } else {
    readAs = T(QT_TRANSLATE_NOOP("Window", "'/', or 'A' for each byte of the %1 past ASCII"))
                 .arg(Count(findings.beyond));
  }
  // Only the first such character is shown with its place, however many there are.
  const QString first = Said(findings.first);
  if (count == 1) {
    return T(QT_TRANSLATE_NOOP("Window",
                               "1 character outside the Base64 alphabet (%1 at %2) was read as %3"))
        .arg(first, Count(findings.place), readAs);
  }
  return T(QT_TRANSLATE_NOOP(
               "Window",
               "%1 characters outside the Base64 alphabet (first: %2 at %3) were read as %4"))
      .arg(Count(count), first, Count(findings.place), readAs);
}

// WrappingSaid names the wrapping read, with what the text says of it.
QString WrappingSaid(const unwrap::Findings& findings) {
  const QString type = Said(findings.type);
  // Adds the type only where the text states one: "data: URL, image/png", else "data: URL" alone.
  auto typed = [&](const QString& what) {
    return type.isEmpty() ? what : T(QT_TRANSLATE_NOOP("Window", "%1, %2")).arg(what, type);
  };
  switch (findings.kind) {
    case unwrap::Wrapping::DataUrl:
      return typed(T(QT_TRANSLATE_NOOP("Window", "data: URL")));
    case unwrap::Wrapping::MailPart:
      // The type belongs to the part that was decoded, so it is put in before the count: "mail
      // part, image/png (the first of 3 in Base64)".
      if (findings.parts > 1) {
        return T(QT_TRANSLATE_NOOP("Window", "%1 (the first of %2 in Base64)"))
            .arg(typed(T(QT_TRANSLATE_NOOP("Window", "mail part"))), Count(findings.parts));
      }
      return typed(T(QT_TRANSLATE_NOOP("Window", "mail part")));
    case unwrap::Wrapping::Trimmed:
      return T(QT_TRANSLATE_NOOP("Window", "Base64, %1 left out"))
          .arg(LeftOutSaid(findings.leftOut));
    // A plain value has no wrapping to name. PastedFindings then lets the place from WhereSaid
    // stand alone.
    case unwrap::Wrapping::Value:
      return {};
    case unwrap::Wrapping::Words:
      if (findings.name.empty()) return T(QT_TRANSLATE_NOOP("Window", "MIME encoded words"));
      return T(QT_TRANSLATE_NOOP("Window", "MIME encoded words in %1")).arg(Said(findings.name));
    case unwrap::Wrapping::Basic:
      return T(QT_TRANSLATE_NOOP("Window", "HTTP Basic credentials"));
    case unwrap::Wrapping::Quoted:
      return findings.json ? T(QT_TRANSLATE_NOOP("Window", "JSON string"))
                           : T(QT_TRANSLATE_NOOP("Window", "text in quotes"));
    case unwrap::Wrapping::Pem: {
      // The type chooses the wording: "PGP MESSAGE" gives "PGP MESSAGE armor", and "CERTIFICATE"
      // gives "PEM block CERTIFICATE". The checksum, the encryption and the number of blocks are
      // then added behind it, in that order.
      QString what = findings.type.starts_with("PGP ")
                         ? T(QT_TRANSLATE_NOOP("Window", "%1 armor")).arg(type)
                         : T(QT_TRANSLATE_NOOP("Window", "PEM block %1")).arg(type);
      if (findings.checksum == unwrap::Checksum::Matches)
        what = T(QT_TRANSLATE_NOOP("Window", "%1, checksum matches")).arg(what);
      // A checksum that is neither Matches nor Differs adds nothing, so its absence is not
      // reported as a failure.
      if (findings.checksum == unwrap::Checksum::Differs)
        what = T(QT_TRANSLATE_NOOP("Window", "%1, checksum DIFFERS")).arg(what);
      // The encryption is told even when the cipher is not known by name.
      if (findings.encrypted && findings.cipher.empty()) {
        what = T(QT_TRANSLATE_NOOP("Window", "%1, encrypted")).arg(what);
      } else if (findings.encrypted) {
        what = T(QT_TRANSLATE_NOOP("Window", "%1, encrypted with %2"))
                   .arg(what, Said(findings.cipher));
      }
      if (findings.blocks <= 1) return what;
      return T(QT_TRANSLATE_NOOP("Window", "%1 (the first of %2)"))
          .arg(what, Count(findings.blocks));
    }
    // PastedFindings returns for these kinds before it calls this function. They are listed
    // instead of a default so that the compiler can warn when a new kind is added to the enum but
    // not here.
    case unwrap::Wrapping::None:
    case unwrap::Wrapping::Unpadded:
    case unwrap::Wrapping::UrlSafe:
    case unwrap::Wrapping::Jwt:
    case unwrap::Wrapping::Values:
      break;
  }
  return {};
}

// WhereSaid names the place in a structure a value stood in; empty for none.
QString WhereSaid(const unwrap::Findings& findings) {
  const QString name = Said(findings.name);
  const QString comment = Said(findings.comment);
  switch (findings.where) {
    case unwrap::Place::None:
      return {};
    case unwrap::Place::Field:
      return T(QT_TRANSLATE_NOOP("Window", "field %1")).arg(name);
    case unwrap::Place::Option:
    case unwrap::Place::Key:
      return T(QT_TRANSLATE_NOOP("Window", "value of %1")).arg(name);
    case unwrap::Place::SshKey:
      return T(QT_TRANSLATE_NOOP("Window", "%1 public key")).arg(name);
    // The two fields change roles here: without a comment, name is the element, as in "<data>
    // text"; with one, comment is the element and name its key, as in "<data> of key icon".
    case unwrap::Place::Element:
      if (comment.isEmpty()) return T(QT_TRANSLATE_NOOP("Window", "<%1> text")).arg(name);
      return T(QT_TRANSLATE_NOOP("Window", "<%1> of key %2")).arg(comment, name);
    case unwrap::Place::Attribute:
      return T(QT_TRANSLATE_NOOP("Window", "attribute %1")).arg(name);
    case unwrap::Place::Cell:
      return T(QT_TRANSLATE_NOOP("Window", "cell %1, %2")).arg(name, comment);
    case unwrap::Place::Lines:
      return findings.name.find("\u2013") == std::string::npos
                 ? T(QT_TRANSLATE_NOOP("Window", "Base64 of line %1")).arg(name)
                 : T(QT_TRANSLATE_NOOP("Window", "Base64 of lines %1")).arg(name);
  }
  return {};
}

// NamesSaid lists the names of several values, the first few of them when they are many.
QString NamesSaid(const std::vector<std::string>& names) {
  // Up to four names are listed in full. Six give the first four and "and 2 more".
  constexpr std::size_t kListed = 4;
  QStringList listed;
  for (std::size_t i = 0; i < names.size() && i < kListed; ++i) listed << Said(names[i]);
  const QString list = listed.join(QStringLiteral(", "));
  if (names.size() <= kListed) return list;
  return T(QT_TRANSLATE_NOOP("Window", "%1 and %2 more")).arg(list, Count(names.size() - kListed));
}

// LooksSaid says what a text that holds no Base64 looks like, and what its decode as it stands
// made of it.
QString LooksSaid(const unwrap::Findings& findings) {
  QString what;
  switch (findings.looks) {
    case unwrap::Looks::Hex: {
      const QString digits = Count(findings.digits);
      // Hex digits all lie within the Base64 alphabet, so such a number can decode without
      // complaint. It is then told with the size it gave, and "not Base64" is kept for the case
      // below.
      if (findings.bytes && findings.ascii + findings.beyond == 0) {
        return T(QT_TRANSLATE_NOOP("Window",
                                   "this is a %1-digit hex number; read as Base64 it gives %2"))
            .arg(digits, BytesCount(*findings.bytes));
      }
      what =
          T(QT_TRANSLATE_NOOP("Window", "this is a %1-digit hex number, not Base64")).arg(digits);
      break;
    }
    case unwrap::Looks::Uuid:
      what = T(QT_TRANSLATE_NOOP("Window", "this is a UUID, not Base64"));
      break;
    case unwrap::Looks::English:
      what = T(QT_TRANSLATE_NOOP("Window", "this looks like English text, not Base64"));
      break;
    case unwrap::Looks::Words:
      what = T(QT_TRANSLATE_NOOP("Window", "this looks like words of text, not Base64"));
      break;
    case unwrap::Looks::Path:
      what = T(QT_TRANSLATE_NOOP("Window", "this looks like a file path, not Base64"));
      break;
    case unwrap::Looks::Url:
      what = T(QT_TRANSLATE_NOOP("Window", "this looks like a URL, not Base64"));
      break;
    case unwrap::Looks::QuotedPrintable:
      what = T(QT_TRANSLATE_NOOP("Window", "this looks like quoted-printable text, not Base64"));
      break;
    case unwrap::Looks::Unknown:
      return {};
  }
  // Characters outside the alphabet go before the decoded size: when there are some, their share
  // of the text is told and the size is not. Without either, the bare description is returned.
  const std::uint64_t outside = findings.ascii + findings.beyond;
  if (outside != 0) {
    return T(QT_TRANSLATE_NOOP("Window", "%1: %2 of %3 characters are outside the alphabet"))
        .arg(what, Count(outside), Count(findings.characters));
  }
  if (findings.bytes) {
    return T(QT_TRANSLATE_NOOP("Window", "%1; read as Base64 it gives %2"))
        .arg(what, BytesCount(*findings.bytes));
  }
  return what;
}

// Marked is said after what was left out around the text's Base64, when anything was.
QString Marked(const unwrap::Findings& findings, const QString& said) {
  // With nothing left out, said comes back unchanged, so callers need not test for it.
  if (findings.leftOut == 0) return said;
  return T(QT_TRANSLATE_NOOP("Window", "%1 left out; %2")).arg(LeftOutSaid(findings.leftOut), said);
}

}  // namespace

QString WindowTitle() {
  return T(QT_TRANSLATE_NOOP("Window", "ZELVAR v1.01a"));
}
QString SourceText() {
  return T(QT_TRANSLATE_NOOP("Window", "source text"));
}
QString TransformedText() {
  return T(QT_TRANSLATE_NOOP("Window", "transformed text"));
}
QString FileCheck() {
  return T(QT_TRANSLATE_NOOP("Window", "file"));
}
QString FileCheckDescription() {
  return T(QT_TRANSLATE_NOOP("Window", "work on the named source file instead of the source text"));
}
QString FileName() {
  return T(QT_TRANSLATE_NOOP("Window", "source file name"));
}
QString Base64Group() {
  return T(QT_TRANSLATE_NOOP("Window", "BASE64"));
}
QString Md5Group() {
  return T(QT_TRANSLATE_NOOP("Window", "MD5"));
}
QString Encode() {
  return T(QT_TRANSLATE_NOOP("Window", "encode"));
}
QString EncodeDescription() {
  return T(QT_TRANSLATE_NOOP("Window", "encode the source in Base64"));
}
QString Decode() {
  return T(QT_TRANSLATE_NOOP("Window", "decode"));
}
QString DecodeDescription() {
  return T(QT_TRANSLATE_NOOP("Window", "decode the source from Base64"));
}
QString Calc() {
  return T(QT_TRANSLATE_NOOP("Window", "calc"));
}
QString CalcDescription() {
  return T(QT_TRANSLATE_NOOP("Window", "calculate the MD5 digest of the source"));
}
QString Browse() {
  return T(QT_TRANSLATE_NOOP("Window", "browse"));
}
QString BrowseDescription() {
  return T(QT_TRANSLATE_NOOP("Window", "choose the source file"));
}
QString Save() {
  return T(QT_TRANSLATE_NOOP("Window", "save"));
}
QString SaveDescription() {
  return T(QT_TRANSLATE_NOOP("Window", "save the transformed text to a file"));
}
// Puts the key in brackets after the description: "cancel" and "Esc" give "cancel (Esc)".
QString ShortcutSaid(const QString& description, const QString& key) {
  return T(QT_TRANSLATE_NOOP("Window", "%1 (%2)")).arg(description, key);
}

// This title and the one of SaveTitle reuse the labels of the two texts, so a change to a label
// changes the dialog's title too.
QString OpenTitle() {
  return SourceText();
}
QString SaveTitle() {
  return TransformedText();
}
// The filter's name says "*.*", which means every file; on Linux a file name need not have a dot,
// so its pattern is "*".
QString AllFilesFilter() {
  return T(QT_TRANSLATE_NOOP("Window", "All files(*.*) (*)"));
}

QString ErrorCaption() {
  return T(QT_TRANSLATE_NOOP("Window", "error"));
}
QString ProgramCaption() {
  return T(QT_TRANSLATE_NOOP("Window", "zelvar"));
}
QString OnlyOneFile() {
  return T(QT_TRANSLATE_NOOP("Window", "only one file can be accepted."));
}
QString NoFileDropped() {
  return T(QT_TRANSLATE_NOOP("Window", "something is wrong."));
}
QString UnknownError() {
  return T(QT_TRANSLATE_NOOP("Window", "an unknown error occurred"));
}
// The compiler joins the adjacent literals into one source text. Where the lines break does not
// matter, but a changed word makes a new text to translate.
QString TooLargeForClipboard(const QString& size, const QString& limit) {
  return T(QT_TRANSLATE_NOOP("Window",
                             "The result (%1) is too large for the clipboard, which takes %2 at "
                             "most: \"save\" writes it to a file."))
      .arg(size, limit);
}
// written is the name with the extension, the one that exists, and comes first; typed is what the
// user entered. Swapped, the question would name the wrong file.
QString ReplaceAsked(const QString& written, const QString& typed) {
  return T(QT_TRANSLATE_NOOP("Window",
                             "\"%1\" already exists (\"%2\" was typed, and the "
                             "extension added). Replace it?"))
      .arg(written, typed);
}
// The failure comes first, already worded, and what it means for the result follows after the
// colon.
QString NothingSaved(const QString& failure) {
  return T(QT_TRANSLATE_NOOP("Window", "%1: nothing was saved, and the result is kept"))
      .arg(failure);
}

QString Cancelled() {
  return T(QT_TRANSLATE_NOOP("Window", "cancelled"));
}
QString SavedTo(const QString& name) {
  return T(QT_TRANSLATE_NOOP("Window", "saved to %1")).arg(name);
}
QString AlreadySavedTo(const QString& name) {
  return T(QT_TRANSLATE_NOOP("Window",
                             "already saved to %1; run the command again to save it again"))
      .arg(name);
}
QString TextForFile(const QString& name) {
  return T(QT_TRANSLATE_NOOP("Window", "'%1' is not a file here: the source text was used"))
      .arg(name);
}
// size goes through Count, so the number is grouped as in the other notes, "12,345 bytes decoded".
QString DecodedNotText(std::uint64_t size) {
  return T(QT_TRANSLATE_NOOP("Window",
                             "%1 bytes decoded: not text, shown up to the first zero byte; save "
                             "keeps every byte"))
      .arg(Count(size));
}
QString NotText() {
  return T(QT_TRANSLATE_NOOP("Window", "not text"));
}
QString PictureDecoded(const QString& format, int width, int height, const QString& size) {
  return T(QT_TRANSLATE_NOOP("Window", "%1 image, %2 × %3, %4; save keeps every byte"))
      .arg(format, QString::number(width), QString::number(height), size);
}
// Joins two finished texts with a semicolon. AfterVerdict uses a middle dot instead, which keeps a
// note apart from a verdict that may hold semicolons itself.
QString NoteThen(const QString& note, const QString& then) {
  return T(QT_TRANSLATE_NOOP("Window", "%1; %2")).arg(note, then);
}
// Both sizes are strings here, so the caller must have put in their units.
QString CutShown(const QString& shown, const QString& size) {
  return T(QT_TRANSLATE_NOOP("Window", "first %1 of %2 shown; all of it is kept")).arg(shown, size);
}
QString CopiedAsBytes(const QString& size) {
  return T(QT_TRANSLATE_NOOP("Window",
                             "%1 copied as application/octet-stream: no text stands for them"))
      .arg(size);
}
QString AfterVerdict(const QString& verdict, const QString& note) {
  return T(QT_TRANSLATE_NOOP("Window", "%1 \u00b7 %2")).arg(verdict, note);
}
// Findings with no digest to compare are worded here, and the three that compare one go on to
// Told. The result is empty for Unsaid alone.
QString Verdict(const verify::Judgement& judgement) {
  switch (judgement.finding) {
    case verify::Finding::Unsaid:
      return {};
    case verify::Finding::NoDigest:
      return T(QT_TRANSLATE_NOOP("Window", "no digest in the source text"));
    case verify::Finding::UnknownKind:
      return T(QT_TRANSLATE_NOOP("Window", "no digest of a known kind (%1)"))
          .arg(LinesSaid(judgement.lines));
    case verify::Finding::IdsOnly:
      return T(QT_TRANSLATE_NOOP("Window", "no digest of this file in the text: %1 set aside"))
          .arg(IdsSaid(judgement.idKind, judgement.ids));
    case verify::Finding::NoneMatches: {
      const QString none = T(QT_TRANSLATE_NOOP("Window", "\u2717 none of %1 digests matches"))
                               .arg(judgement.digests);
      if (!judgement.anyNamed) return none;
      return T(QT_TRANSLATE_NOOP("Window", "%1; none names this file")).arg(none);
    }
    // These leave the switch so that the weak checksums can be treated in one place below.
    case verify::Finding::Matches:
    case verify::Finding::Differs:
    case verify::Finding::DiffersBothWays:
      break;
  }
  // A match of a checksum that is no cryptographic hash says what it is worth.
  if (judgement.finding == verify::Finding::Matches && verify::Weak(judgement.algorithm)) {
    return T(QT_TRANSLATE_NOOP("Window", "%1 \u00b7 %2 finds damage, not tampering"))
        .arg(Told(judgement), Said(verify::AlgorithmName(judgement.algorithm)));
  }
  return Told(judgement);
}

QString VerdictNote(const verify::Judgement& judgement) {
  const QString verdict = Verdict(judgement);
  // Only a digest of an unknown kind can bring the extra note, and only when the judgement names
  // what was not checked; in all other cases this is the same as Verdict.
  if (judgement.finding != verify::Finding::UnknownKind || judgement.notChecked.empty())
    return verdict;
  const QString what =
      T(QT_TRANSLATE_NOOP("Window", "%1 is not checked here")).arg(Said(judgement.notChecked));
  return AfterVerdict(verdict, what);
}

QString BesideMatch(const verify::Judgement& judgement, const QString& list) {
  const QString algorithm = Said(verify::AlgorithmName(judgement.algorithm));
  QString said = T(QT_TRANSLATE_NOOP("Window", "\u2713 %1 matches %2 %3 (beside the file)"))
                     .arg(algorithm, list, LinesSaid(judgement.lines));
  if (!verify::Weak(judgement.algorithm)) return said;
  return T(QT_TRANSLATE_NOOP("Window", "%1 \u00b7 %2 finds damage, not tampering"))
      .arg(said, algorithm);
}
// No remark on weak checksums is added here, for the same reason as in Verdict.
QString BesideDiffers(const verify::Judgement& judgement, const QString& list) {
  return T(QT_TRANSLATE_NOOP("Window", "\u2717 %1 differs from %2 %3 (beside the file)"))
      .arg(Said(verify::AlgorithmName(judgement.algorithm)), list, LinesSaid(judgement.lines));
}
// The first three places belong to the list that differs and the last three to the one that
// matches. The two judgements have the same type, so the compiler does not notice when a caller
// swaps them.
QString BesideDisagree(const verify::Judgement& differs, const QString& differsList,
                       const verify::Judgement& matches, const QString& matchesList) {
  return T(QT_TRANSLATE_NOOP("Window",
                             "\u2717 the lists beside the file disagree: %1 differs from %2 %3, "
                             "%4 matches %5 %6"))
      .arg(Said(verify::AlgorithmName(differs.algorithm)), differsList, LinesSaid(differs.lines),
           Said(verify::AlgorithmName(matches.algorithm)), matchesList, LinesSaid(matches.lines));
}

QString SignedBy(const QString& signer) {
  return T(QT_TRANSLATE_NOOP("Window", "signed by %1")).arg(signer);
}
// The signature is told as present but without a signer, since only the ID is known; SignedBy is
// the wording for a signer who can be named.
QString SignedByUnknownKey(const QString& id) {
  return T(QT_TRANSLATE_NOOP("Window", "signed, by a key not in your keyrings (ID %1)")).arg(id);
}
// A signature that was checked and failed gets the cross mark. SignatureUnchecked has none,
// because there no result was reached, and the two must not be mixed up.
QString SignatureFails(const QString& list) {
  return T(QT_TRANSLATE_NOOP("Window", "\u2717 %1's signature does not verify")).arg(list);
}
QString SignatureUnchecked(const QString& list) {
  return T(QT_TRANSLATE_NOOP("Window", "%1's signature could not be checked")).arg(list);
}
// Worded with its article so that it can stand inside a sentence, where SourceText gives the bare
// label.
QString PastedList() {
  return T(QT_TRANSLATE_NOOP("Window", "the source text"));
}
// One file has a text of its own with the number written in it, so no place is left to fill.
QString ListOffered(std::size_t count) {
  return count == 1 ? T(QT_TRANSLATE_NOOP("Window", "check the 1 file it names"))
                    : T(QT_TRANSLATE_NOOP("Window", "check the %1 files it names")).arg(count);
}
QString ListSummary(std::size_t matching, std::size_t total, std::size_t differing,
                    std::size_t notFound) {
  // The check mark needs all files to match; a file that was not found is enough for the cross,
  // even when none differs.
  const QString mark = matching == total ? QStringLiteral("\u2713") : QStringLiteral("\u2717");
  const QString differ = differing == 1
                             ? T(QT_TRANSLATE_NOOP("Window", "%1 differs")).arg(differing)
                             : T(QT_TRANSLATE_NOOP("Window", "%1 differ")).arg(differing);
  return T(QT_TRANSLATE_NOOP("Window", "%1 %2 of %3 match \u00b7 %4 \u00b7 %5 not found"))
      .arg(mark, QString::number(matching), QString::number(total), differ,
           QString::number(notFound));
}

// Kinds with a sentence of their own return from the switch. The others leave it and share one
// form built below: place, wrapping, alphabet, bytes decoded, then the values not shown.
QString PastedFindings(const unwrap::Findings& findings) {
  switch (findings.kind) {
    case unwrap::Wrapping::None:
      // What the text looks like goes first, since LooksSaid counts the characters outside the
      // alphabet too. When there is nothing to say the result is empty.
      if (findings.looks != unwrap::Looks::Unknown) return LooksSaid(findings);
      return findings.Says() ? OutsideSaid(findings) : QString();
    // The count is of all the values, while NamesSaid may list only the first few of them.
    case unwrap::Wrapping::Values:
      return T(QT_TRANSLATE_NOOP("Window", "%1 values, each decoded on its line: %2"))
          .arg(Count(findings.names.size()), NamesSaid(findings.names));
    case unwrap::Wrapping::Unpadded:
    case unwrap::Wrapping::UrlSafe:
      return Marked(findings, AlphabetSaid(findings));
    case unwrap::Wrapping::Jwt: {
      const QString jwt =
          findings.encrypted
              ? T(QT_TRANSLATE_NOOP("Window", "JWE: header decoded; the content is encrypted"))
              : T(QT_TRANSLATE_NOOP(
                    "Window", "JWT: header and payload decoded; the signature is not checked"));
      // The place goes in front where one is known: "field token, JWT: header and payload decoded;
      // the signature is not checked".
      const QString where = WhereSaid(findings);
      return Marked(findings, where.isEmpty()
                                  ? jwt
                                  : T(QT_TRANSLATE_NOOP("Window", "%1, %2")).arg(where, jwt));
    }
    case unwrap::Wrapping::Quoted:
    case unwrap::Wrapping::DataUrl:
    case unwrap::Wrapping::Pem:
    case unwrap::Wrapping::MailPart:
    case unwrap::Wrapping::Basic:
    case unwrap::Wrapping::Trimmed:
    case unwrap::Wrapping::Value:
    case unwrap::Wrapping::Words:
      break;
  }
  QString what = WrappingSaid(findings);
  // Encoded words name their field themselves, and credentials their header.
  const bool named =
      findings.kind == unwrap::Wrapping::Words || findings.kind == unwrap::Wrapping::Basic;
  // The place is put before the wrapping, "field icon, data: URL, image/png", or stands alone for
  // a plain value, whose wrapping is empty.
  if (const QString where = named ? QString() : WhereSaid(findings); !where.isEmpty())
    what = what.isEmpty() ? where : T(QT_TRANSLATE_NOOP("Window", "%1, %2")).arg(where, what);
  // Added after the place and the wrapping, so what reads "data: URL, URL-safe Base64" when both
  // are known.
  if (const QString alphabet = AlphabetSaid(findings); !alphabet.isEmpty())
    what = T(QT_TRANSLATE_NOOP("Window", "%1, %2")).arg(what, alphabet);
  // Findings without a size are told as 0 bytes.
  const std::uint64_t bytes = findings.bytes.value_or(0);
  QString said =
      bytes == 1 ? T(QT_TRANSLATE_NOOP("Window", "%1: %2 byte decoded")).arg(what, Count(bytes))
                 : T(QT_TRANSLATE_NOOP("Window", "%1: %2 bytes decoded")).arg(what, Count(bytes));
  if (findings.others == 1)
    said = T(QT_TRANSLATE_NOOP("Window", "%1; 1 other value not shown")).arg(said);
  if (findings.others > 1) {
    said = T(QT_TRANSLATE_NOOP("Window", "%1; %2 other values not shown"))
               .arg(said, Count(findings.others));
  }
  // The wording for Trimmed has named what was left out already, and Marked would say it a second
  // time.
  return findings.kind == unwrap::Wrapping::Trimmed ? said : Marked(findings, said);
}

// Opens the local BytesCount to the other code, so sizes there read like those in the notes.
QString CountOfBytes(std::uint64_t n) {
  return BytesCount(n);
}

QString InEncoding(const QString& encoding, bool mark) {
  if (mark)
    return T(QT_TRANSLATE_NOOP("Window", "%1 text, with its byte order mark")).arg(encoding);
  return T(QT_TRANSLATE_NOOP("Window", "%1 text")).arg(encoding);
}

// size is in bytes and told in millions of them with one decimal: 12345678 gives "12.3 MB". The
// second arg call fills %4, the only place still open after the first.
QString PictureTooLarge(const QString& format, int width, int height, std::uint64_t size) {
  return T(QT_TRANSLATE_NOOP("Window", "%1 image, %2 × %3, too large to show here (%4 MB)"))
      .arg(format, QString::number(width), QString::number(height))
      .arg(static_cast<double>(size) / 1e6, 0, 'f', 1);
}

QString RefusedText(const QString& failure, const QString& looks) {
  return T(QT_TRANSLATE_NOOP("Window", "%1; %2")).arg(failure, looks);
}

QString Progress() {
  return T(QT_TRANSLATE_NOOP("Window", "progress"));
}
QString CancelWork() {
  return T(QT_TRANSLATE_NOOP("Window", "cancel"));
}
QString CancelWorkTip() {
  return T(QT_TRANSLATE_NOOP("Window", "cancel (Esc)"));
}
QString EscCancels() {
  return T(QT_TRANSLATE_NOOP("Window", "Esc cancels"));
}
// For a progress text that leaves room for the hint; EscCancels is the hint alone.
QString WithEscCancels(const QString& progress) {
  return T(QT_TRANSLATE_NOOP("Window", "%1 \u00b7 Esc cancels")).arg(progress);
}
QString AmountOf(const QString& done, const QString& total) {
  return T(QT_TRANSLATE_NOOP("Window", "%1 of %2")).arg(done, total);
}
QString Speed(const QString& perSecond) {
  return T(QT_TRANSLATE_NOOP("Window", " \u00b7 %1/s")).arg(perSecond);
}
QString TimeLeft(const QString& time) {
  return T(QT_TRANSLATE_NOOP("Window", " \u00b7 %1 left")).arg(time);
}
QString Seconds(std::uint64_t seconds) {
  return T(QT_TRANSLATE_NOOP("Window", "%1 s")).arg(seconds);
}
QString Minutes(std::uint64_t minutes) {
  return T(QT_TRANSLATE_NOOP("Window", "%1 min")).arg(minutes);
}
// The number is not grouped: 1217 gives "1217 bytes", where CountOfBytes gives "1,217 bytes".
QString Bytes(std::uint64_t count) {
  return T(QT_TRANSLATE_NOOP("Window", "%1 bytes")).arg(count);
}
// amount must be scaled to unit already; it is only rounded to one decimal here, so 1.26 gives
// "1.3". unit is read as Latin-1 and is not translated.
QString Size(double amount, const char* unit) {
  return T(QT_TRANSLATE_NOOP("Window", "%1 %2")).arg(amount, 0, 'f', 1).arg(QLatin1String(unit));
}

}  // namespace zelvar::window::messages
