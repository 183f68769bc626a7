#pragma once

// Every text the window says, in one table: captions, names and descriptions of the controls,
// dialog titles, box texts, notes, verdict sentences, what was read of a pasted text and the forms
// of progress. Each goes through Qt's translation in the one context "Window", so that a
// translation of the window is one file; with none installed, as under the C locale, each is the
// English text written here.

#include <QString>
#include <cstdint>

#include "unwrap/Unwrap.h"
#include "verify/DigestCheck.h"

namespace zelvar::window::messages {

// The window, its controls and what assistive technology reads of them.
QString WindowTitle();
QString SourceText();  // the source memo's label, and a failure's subject when it is the source
QString TransformedText();
QString FileCheck();
QString FileCheckDescription();
QString FileName();
QString Base64Group();
QString Md5Group();
QString Encode();
QString EncodeDescription();
QString Decode();
QString DecodeDescription();
QString Calc();
QString CalcDescription();
QString Browse();
QString BrowseDescription();
QString Save();
QString SaveDescription();
// ShortcutSaid is description followed by the shortcut key that clicks the control.
QString ShortcutSaid(const QString& description, const QString& key);

// The file dialogs: their titles (the memo they stand for) and their one filter.
QString OpenTitle();
QString SaveTitle();
QString AllFilesFilter();

// The boxes: their captions and texts.
QString ErrorCaption();
QString ProgramCaption();
QString OnlyOneFile();
QString NoFileDropped();
QString UnknownError();
QString TooLargeForClipboard(const QString& size, const QString& limit);
// ReplaceAsked asks whether the existing file written, which the save dialog named after the name
// typed, may be replaced.
QString ReplaceAsked(const QString& written, const QString& typed);
// NothingSaved follows the failure of a save whose result has changed since it was made.
QString NothingSaved(const QString& failure);

// The notes on the result.
QString Cancelled();
QString SavedTo(const QString& name);
QString AlreadySavedTo(const QString& name);
QString TextForFile(const QString& name);
QString DecodedNotText(std::uint64_t size);
// NotText says the same after a note that told how many bytes were decoded.
QString NotText();
// PictureDecoded says that the decoded bytes are a picture of format, width by height pixels,
// size in all, which is shown in place of their text.
QString PictureDecoded(const QString& format, int width, int height, const QString& size);
// NoteThen is note followed by then, two notes on one result.
QString NoteThen(const QString& note, const QString& then);
QString CutShown(const QString& shown, const QString& size);
// CopiedAsBytes says that a result of size was copied for programs that take bytes alone.
QString CopiedAsBytes(const QString& size);
// AfterVerdict is note said after the verdict that stands.
QString AfterVerdict(const QString& verdict, const QString& note);
// Verdict is the sentence that says judgement, starting with a mark ("✓" for a match, "✗" for a
// mismatch), as "✓ SHA-256 matches line 3 (dl.iso)", "✗ none of 12 digests matches; none names
// this file" or "no digest in the source text"; empty when it tells nothing. The algorithm's name
// stands as verify names it: it is a name, not a word to translate.
QString Verdict(const verify::Judgement& judgement);
// VerdictNote is the verdict as the note over the result says it: Verdict, and, of a text whose
// only digests are of an algorithm not checked here, which one ("· BLAKE3 is not checked here").
QString VerdictNote(const verify::Judgement& judgement);
// BesideMatch and BesideDiffers say a verdict on a list beside the file, named list:
// "✓ SHA-256 matches SHA256SUMS line 3 (beside the file)", "✗ SHA-256 differs from SHA256SUMS
// line 3 (beside the file)"; BesideDisagree, that one list's digest differs where another's
// matches, naming both.
QString BesideMatch(const verify::Judgement& judgement, const QString& list);
QString BesideDiffers(const verify::Judgement& judgement, const QString& list);
// SignedBy, SignedByUnknownKey, SignatureFails and SignatureUnchecked say what gpgv found of a
// list's signature: "signed by Debian CD signing key <debian-cd@lists.debian.org>", "signed, by a
// key not in your keyrings (ID 988021A964E6EA7D)", "✗ SHA256SUMS's signature does not verify",
// "SHA256SUMS's signature could not be checked"; PastedList names the list of the source text.
QString SignedBy(const QString& signer);
QString SignedByUnknownKey(const QString& id);
QString SignatureFails(const QString& list);
QString SignatureUnchecked(const QString& list);
QString PastedList();
// ListOffered is the link that offers to check the count files a list names: "check the 12 files
// it names"; ListSummary sums up that check: "✗ 11 of 12 match · 1 differs · 0 not found".
QString ListOffered(std::size_t count);
QString ListSummary(std::size_t matching, std::size_t total, std::size_t differing,
                    std::size_t notFound);
QString BesideDisagree(const verify::Judgement& differs, const QString& differsList,
                       const verify::Judgement& matches, const QString& matchesList);

// PastedFindings says what the reading of a pasted text to decode found: "data: URL, image/png:
// 145 bytes decoded", "URL-safe Base64 without padding", "12 characters outside the Base64
// alphabet (first: '.' at 21) were read as '/'"; empty when findings says nothing. Media types,
// labels and ciphers stand as the text writes them.
QString PastedFindings(const unwrap::Findings& findings);
// CountOfBytes is a count of bytes as every note gives it: "1 byte", "1,217 bytes".
QString CountOfBytes(std::uint64_t n);
// InEncoding says that decoded bytes were shown as text in encoding (its byte order mark among
// them when mark), as "UTF-16LE text"; "save" keeps the bytes themselves.
QString InEncoding(const QString& encoding, bool mark);
// PictureTooLarge says that decoded bytes are a picture too large to show, of size bytes.
QString PictureTooLarge(const QString& format, int width, int height, std::uint64_t size);
// RefusedText is the box that tells of a pasted text the decoder refused, with what it looks like.
QString RefusedText(const QString& failure, const QString& looks);

// The progress line.
QString Progress();
QString CancelWork();
QString CancelWorkTip();
QString EscCancels();
// WithEscCancels is progress followed by how to stop the work.
QString WithEscCancels(const QString& progress);
QString AmountOf(const QString& done, const QString& total);
QString Speed(const QString& perSecond);
QString TimeLeft(const QString& time);
QString Seconds(std::uint64_t seconds);
QString Minutes(std::uint64_t minutes);
// Bytes is a count of fewer than 1024 bytes; Size one in a larger unit, as "1.5 KiB".
QString Bytes(std::uint64_t count);
QString Size(double amount, const char* unit);

}  // namespace zelvar::window::messages
