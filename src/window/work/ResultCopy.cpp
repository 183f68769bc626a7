#include "window/work/ResultCopy.h"

#include <cstring>

namespace zelvar::window {

namespace {

const QString kText = QStringLiteral("text/plain");
const QString kUtf8Text = QStringLiteral("text/plain;charset=utf-8");

// TextSink keeps a result's text: its bytes up to the first zero byte, if it has one, in room
// held for the whole result at once, so that it is never copied to grow.
class TextSink : public ops::Sink {
 public:
  explicit TextSink(std::uint64_t size) { bytes.reserve(static_cast<qsizetype>(size)); }
  std::error_code Write(const char* data, std::size_t n) override {
    if (ended_) return {};
    if (const void* zero = std::memchr(data, 0, n)) {
      n = static_cast<std::size_t>(static_cast<const char*>(zero) - data);
      ended_ = true;
    }
    bytes.append(data, static_cast<qsizetype>(n));
    return {};
  }
  QByteArray bytes;

 private:
  bool ended_ = false;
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
    TextSink sink(result_.size);
    if (result_.whole) {
      sink.Write(result_.bytes.data(), result_.bytes.size());
    } else if (!ops::Run(result_.operation, *result_.source, sink).ok()) {
      sink.bytes.clear();
    }
    text_ = std::move(sink.bytes);
  }
  if (type.id() == QMetaType::QString) return QString::fromUtf8(*text_);
  return *text_;
}

}  // namespace zelvar::window
