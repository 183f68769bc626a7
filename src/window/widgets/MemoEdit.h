#pragma once

// The window's two text boxes: a memo keeps the bytes it shows, so that a result's bytes come
// back exactly as they were set even where the screen cannot show them. The result memo shows the
// commands' results, with the verdict on a file checked against a published digest in a tint and
// in words.

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QPlainTextEdit>
#include <cstdint>
#include <functional>
#include <string>

#include "window/widgets/NoteLine.h"
#include "window/work/Controller.h"

namespace zelvar::window {

// VerdictTints are a memo's backgrounds for a verdict: green for a match, red for a mismatch.
struct VerdictTints {
  QColor match;
  QColor mismatch;
};

// TintsFor gives the tints of a memo whose background is base and whose text is text. Both
// move from base's CIE lightness (L*) toward the text's, the mismatch 34 L* and the match a
// quarter as far, so that the two differ by over 20 L* in common light and dark palettes, and not
// in hue alone, which many people cannot see; neither goes past a contrast of 4.5:1 with the
// text, which shortens both steps where base and text are closer.
VerdictTints TintsFor(const QColor& base, const QColor& text);

// MemoEdit shows text: lines wrap at its width, Enter breaks a line, Tab moves the focus on, and
// a read-only memo can still be selected and copied with mouse and keyboard. A text too large to
// show (see kShownLimit and kResultShownLimit) is shown cut, and can then not be edited, since an
// edit would lose the rest.
class MemoEdit : public QPlainTextEdit, public ResultView {
  Q_OBJECT

 public:
  MemoEdit(bool readOnly, QWidget* parent);
  ~MemoEdit() override;

  // showResult shows a result, with the verdict on its file: a tint from the parent's palette,
  // and the note, its sentence, in the tooltip and the note line. Each new note is announced.
  void showResult(Shown shown) override;
  // addNote says note after what was said of the result shown, if anything ("✓ SHA-256 matches
  // line 3 (dl.iso) · saved to out.txt", "PEM block, CERTIFICATE: 1,234 bytes decoded · saved to
  // cert.der"): saving or a cancel of other work leaves the verdict and the note standing.
  void addNote(const QString& note) override;
  // showOffer shows offer in the note line (see NoteLine::setOffer).
  void showOffer(const QString& offer) override { note_->setOffer(offer); }
  // clearVerdict puts the memo back as it was before a verdict, with no note; a verdict holds only
  // for the source it was made with.
  void clearVerdict();

  // bytes is the memo's text as bytes: what setBytes set, or what the user typed as UTF-8 with
  // CR LF line breaks.
  const std::string& bytes() const;
  // setBytes shows bytes, unless they are what the memo shows already; a text too large to show
  // whole is kept whole and shown cut. A paste of such a text over the whole memo comes here.
  void setBytes(std::string bytes);
  // setHead shows the start of a text of size bytes, head holding the whole text or more of it
  // than a memo shows; the memo keeps only the bytes it shows.
  void setHead(std::string head, std::uint64_t size);
  // setPicture shows picture over the memo's text, scaled to fit and centred, until another is
  // set; a null picture shows the text again. The text, its selection and copying stay as they
  // are beneath it.
  void setPicture(const QImage& picture);
  // noteLine is the line over the memo's bottom that says what the window says about its text;
  // while it shows, the text scrolls above it, and what it says is the memo's accessible
  // description.
  NoteLine* noteLine() const { return note_; }
  // setNote has the note line say note about the text; with no note, a cut text says how much of
  // it is shown.
  void setNote(const QString& note);
  // WholeCopy makes what the clipboard gets when the whole of a cut text is copied: all of the
  // text, or null when it cannot be had, and then nothing is copied. asked tells that the user
  // asked for the copy (Ctrl+C, the menu), not only selected the text, which on X11 also offers
  // it as the primary selection.
  using WholeCopy = std::function<QMimeData*(bool asked)>;
  void setWholeCopy(WholeCopy wholeCopy) { wholeCopy_ = std::move(wholeCopy); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  QMimeData* createMimeDataFromSelection() const override;
  void insertFromMimeData(const QMimeData* source) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // copyAsked copies what is selected, as the user asked (Ctrl+C, the menu).
  void copyAsked();
  // show shows the text of size bytes that bytes_ starts with.
  void show(std::uint64_t size);
  void setEditable(bool editable);
  // showNote shows the window's note, or the memo's own.
  void showNote();
  // announce has a screen reader read the note line's note, if there is one.
  void announce();
  // placeNote keeps the note line over the bottom of the text area, the text above it.
  void placeNote();
  // showVerdict tints the memo for verdict and says said in its tooltip and accessible
  // description; None puts the memo back as it was.
  void showVerdict(verify::Verdict verdict, const QString& said);

  bool readOnly_;
  mutable std::string bytes_;
  mutable bool edited_ = false;  // typed since bytes_ was last made
  bool cut_ = false;
  std::size_t shown_ = 0;   // how many bytes of the text are shown
  std::uint64_t size_ = 0;  // of how many
  QString windowNote_;
  QString resultNote_;  // what was said of the result when it was shown
  QString verdict_;  // the sentence of the verdict shown, which the note shows whole; empty: none
  WholeCopy wholeCopy_;
  bool copyAsked_ = false;  // a copy the user asked for is under way
  bool showing_ = false;
  QMetaObject::Connection edits_;
  NoteLine* note_ = nullptr;
  QWidget* picture_ = nullptr;  // shows a picture over the text, when there is one
  QElapsedTimer described_;     // since progress was last made the description
};

}  // namespace zelvar::window
