#pragma once

// The clipboard's data for a whole result that the window keeps as its recipe.

#include <QMimeData>
#include <optional>

#include "window/Command.h"

namespace zelvar::window {

// kClipboardLimit is the largest result the clipboard is given: past it, a paste would hold up
// the program that asked for it, and "save" is the way.
inline constexpr std::uint64_t kClipboardLimit = std::uint64_t{64} << 20;

// ResultCopy is the text of a result, made from its recipe only when a program asks for it, and
// then kept. A decode's text ends at its first zero byte, as the memo shows it. When the result
// cannot be made again (its file has changed), there is no text at all.
class ResultCopy : public QMimeData {
  Q_OBJECT

 public:
  explicit ResultCopy(Result result) : result_(std::move(result)) {}
  QStringList formats() const override;
  bool hasFormat(const QString& mimeType) const override;

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

 private:
  Result result_;
  mutable std::optional<QString> text_;
};

}  // namespace zelvar::window
