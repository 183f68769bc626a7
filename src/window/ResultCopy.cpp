/*
 * Offers a result as plain text only, built on the first request from the held bytes when they are
 * whole, otherwise by running the operation again into a sink.
 */
#include "window/ResultCopy.h"

#include <cstring>

namespace zelvar::window {

namespace {

const QString kText = QStringLiteral("text/plain");

// TextSink keeps a result's text: its bytes up to the first zero byte, if it has one.
class TextSink : public ops::Sink {
 public:
  std::error_code Write(const char* data, std::size_t n) override {
    // Pieces after the zero byte are dropped but still reported as written, so the run does not
    // fail.
    if (ended_) return {};
    if (const void* zero = std::memchr(data, 0, n)) {
      // For the four bytes 'a', 'b', 0, 'c', n becomes 2.
      n = static_cast<std::size_t>(static_cast<const char*>(zero) - data);
      ended_ = true;
    }
    bytes.append(data, n);
    return {};
  }
  std::string bytes;

 private:
  bool ended_ = false;
};

}  // namespace

QStringList ResultCopy::formats() const {
  return {kText};
}

bool ResultCopy::hasFormat(const QString& mimeType) const {
  return mimeType == kText;
}

QVariant ResultCopy::retrieveData(const QString& mimeType, QMetaType type) const {
  if (mimeType != kText) return QMimeData::retrieveData(mimeType, type);
  if (!text_) {
    TextSink sink;
    if (result_.whole) {
      sink.Write(result_.bytes.data(), result_.bytes.size());
    } else if (!ops::Run(result_.operation, *result_.source, sink).ok()) {
      // A failed run may already have written some text; the empty string is then kept, so later
      // requests do not run it again.
      sink.bytes.clear();
    }
    text_ = QString::fromUtf8(sink.bytes.data(), static_cast<qsizetype>(sink.bytes.size()));
  }
  return *text_;
}

}  // namespace zelvar::window
