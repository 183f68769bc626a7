#pragma once

// The clipboard's data for a whole result that the window keeps as its recipe.

#include <QMimeData>
#include <optional>

#include "window/work/Command.h"

namespace zelvar::window {

// kClipboardLimit is the largest result the clipboard is given: past it, a paste would hold up
// the program that asked for it, and "save" is the way.
inline constexpr std::uint64_t kClipboardLimit = std::uint64_t{64} << 20;

// ResultCopy is the text of a result, made from its recipe only when a program asks for it, and
// then kept, once, as its UTF-8 bytes: a program that takes bytes (X11's and Wayland's clipboards
// do) gets those very bytes, and only one that asks for a string has one made for it, for that
// one time. A decode's text ends at its first zero byte, as the memo shows it. When the result
// cannot be made again (its file has changed), there is no text at all.
class ResultCopy : public QMimeData {
  Q_OBJECT

 public:
  explicit ResultCopy(KeptResult result) : result_(std::move(result)) {}
  QStringList formats() const override;
  bool hasFormat(const QString& mimeType) const override;

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

 private:
  KeptResult result_;
  mutable std::optional<QByteArray> text_;
};

}  // namespace zelvar::window
