/*
 * Builds the window's labels, captions and notes in the user's language. A function marks an
 * English literal for extraction, has T look up its translation, and then fills the numbered
 * markers from its arguments; the dialog titles borrow another function's text instead. Nothing is
 * stored, so a call answers in the language installed at that moment, and a text already shown
 * stays as it was until it is asked for again. The English wording, markers included, is the
 * lookup key: changing it loses its translations until they are made anew.
 */
#include "window/work/Messages.h"

#include <QCoreApplication>

namespace zelvar::window::messages {

namespace {

// T is source, a text of the window marked for translation where it is written, in the user's
// language.
QString T(const char* source) {
  // The context must equal the one in every QT_TRANSLATE_NOOP below, since extraction files a text
  // under that context and the lookup uses this one. A text with no translation comes back as
  // source itself, read as UTF-8.
  return QCoreApplication::translate("Window", source);
}

}  // namespace

QString WindowTitle() {
  return T(QT_TRANSLATE_NOOP("Window", "ZELVAR v1.01a"));
}
QString SourceText() {
  // Commands::start also labels a text source with this, so that a failure names it, and OpenTitle
  // returns it as the dialog's title: a new wording changes all of them.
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
QString ShortcutSaid(const QString& description, const QString& key) {
  return T(QT_TRANSLATE_NOOP("Window", "%1 (%2)")).arg(description, key);
}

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
QString TooLargeForClipboard(const QString& size, const QString& limit) {
  return T(QT_TRANSLATE_NOOP("Window",
                             "The result (%1) is too large for the clipboard, which takes %2 at "
                             "most: \"save\" writes it to a file."))
      .arg(size, limit);
}
QString NothingSaved(const QString& failure) {
  // Commands::saved adds this promise only when the failure is ops::Changed(), which comes before
  // a byte is written; other failures are shown without it.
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
  // Running the command again helps because Commands::finish then keeps a new result marked
  // unsaved, for which save asks a name again.
  return T(QT_TRANSLATE_NOOP("Window",
                             "already saved to %1; run the command again to save it again"))
      .arg(name);
}
QString TextForFile(const QString& name) {
  return T(QT_TRANSLATE_NOOP("Window", "'%1' is not a file here: the source text was used"))
      .arg(name);
}
QString DecodedNotText(std::uint64_t size) {
  // size counts all the decoded bytes, not those shown, and is written as plain digits: 5000000
  // gives "5000000 bytes decoded".
  return T(QT_TRANSLATE_NOOP("Window",
                             "%1 bytes decoded: not text, shown up to the first zero byte; save "
                             "keeps every byte"))
      .arg(size);
}
QString PictureDecoded(const QString& format, int width, int height, const QString& size) {
  // The numbers are made strings first so that one call to arg fills all four markers.
  return T(QT_TRANSLATE_NOOP("Window", "%1 image, %2 × %3, %4; save keeps every byte"))
      .arg(format, QString::number(width), QString::number(height), size);
}
QString NoteThen(const QString& note, const QString& then) {
  // Both markers are filled in one pass, because a note may hold a file name with a marker in it:
  // "a %2" and "b" give "a %2; b", where two chained calls would give "a b; b".
  return T(QT_TRANSLATE_NOOP("Window", "%1; %2")).arg(note, then);
}
QString CutShown(const QString& shown, const QString& size) {
  return T(QT_TRANSLATE_NOOP("Window", "first %1 of %2 shown; all of it is kept")).arg(shown, size);
}
QString AfterVerdict(const QString& verdict, const QString& note) {
  // T reads the literal as UTF-8, so the compiler must encode the middle dot that way.
  return T(QT_TRANSLATE_NOOP("Window", "%1 \u00b7 %2")).arg(verdict, note);
}
QString MatchesSourceDigest() {
  return T(QT_TRANSLATE_NOOP("Window", "matches the digest in the source text"));
}
QString DiffersFromSourceDigest() {
  return T(QT_TRANSLATE_NOOP("Window", "differs from the digest in the source text"));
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
QString WithEscCancels(const QString& progress) {
  return T(QT_TRANSLATE_NOOP("Window", "%1 \u00b7 Esc cancels")).arg(progress);
}
QString AmountOf(const QString& done, const QString& total) {
  return T(QT_TRANSLATE_NOOP("Window", "%1 of %2")).arg(done, total);
}
QString Speed(const QString& perSecond) {
  // The text starts with its own space and dot, so it can follow an amount directly; TimeLeft does
  // the same.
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
QString Bytes(std::uint64_t count) {
  return T(QT_TRANSLATE_NOOP("Window", "%1 bytes")).arg(count);
}
QString Size(double amount, const char* unit) {
  // Chaining is harmless here, as a formatted number holds no marker. One decimal is kept even for
  // whole amounts, so 3 becomes "3.0", and unit must be Latin-1.
  return T(QT_TRANSLATE_NOOP("Window", "%1 %2")).arg(amount, 0, 'f', 1).arg(QLatin1String(unit));
}

}  // namespace zelvar::window::messages
