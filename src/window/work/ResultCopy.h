#pragma once

// The clipboard's data for a whole result that the window keeps as its recipe.

#include <QMimeData>
#include <optional>

#include "window/work/Command.h"

namespace zelvar::window {

// kClipboardLimit is the largest result the clipboard is given: past it, a paste would hold up
// the program that asked for it, and "save" is the way.
inline constexpr std::uint64_t kClipboardLimit = std::uint64_t{64} << 20;

// ResultCopy is a result's bytes, made from its recipe only when a program asks for them, and then
// kept, once: a program that takes bytes (application/octet-stream) gets those very bytes, and so
// does one that takes text (X11's and Wayland's clipboards hand text on as bytes), where a text
// stands for them (KeptResult::text); only one that asks for a string has one made for it, for that
// one time. Bytes that no text stands for (a zero byte, what is not UTF-8) are offered as bytes
// alone, never as a text that would be another. When the result cannot be made again (its file has
// changed), there are no bytes at all.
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
  mutable std::optional<QByteArray> bytes_;
};

}  // namespace zelvar::window
