#include "window/work/ResultCopy.h"

namespace zelvar::window {

namespace {

const QString kText = QStringLiteral("text/plain");
const QString kUtf8Text = QStringLiteral("text/plain;charset=utf-8");

// Kept keeps the bytes it is given in room held for the whole result at once, so that they are
// never copied to grow.
class Kept : public ops::Sink {
 public:
  explicit Kept(std::uint64_t size) { bytes.reserve(static_cast<qsizetype>(size)); }
  std::error_code Write(const char* data, std::size_t n) override {
    bytes.append(data, static_cast<qsizetype>(n));
    return {};
  }
  QByteArray bytes;
};

}  // namespace

QStringList ResultCopy::formats() const {
  return {kText, kUtf8Text};
}

bool ResultCopy::hasFormat(const QString& mimeType) const {
  return mimeType == kText || mimeType == kUtf8Text;
}

QVariant ResultCopy::retrieveData(const QString& mimeType, QMetaType type) const {
  if (!hasFormat(mimeType)) return QMimeData::retrieveData(mimeType, type);
  if (!text_) {
    // The result's text: a decode's bytes up to the first zero byte.
    Kept kept(result_.size);
    ops::ResultText sink(result_.operation, &kept);
    if (result_.whole) {
      sink.Write(result_.bytes.data(), result_.bytes.size());
    } else if (!ops::Run(result_.operation, *result_.source, sink).ok()) {
      kept.bytes.clear();
    }
    text_ = std::move(kept.bytes);
  }
  if (type.id() == QMetaType::QString) return QString::fromUtf8(*text_);
  return *text_;
}

}  // namespace zelvar::window
