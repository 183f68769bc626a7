#include "window/work/ResultCopy.h"

namespace zelvar::window {

namespace {

const QString kBytes = QStringLiteral("application/octet-stream");
const QString kText = QStringLiteral("text/plain");
const QString kUtf8Text = QStringLiteral("text/plain;charset=utf-8");

// Kept keeps the bytes it is given in room held for the whole result at once, so that they are
// never copied to grow.
class Kept : public ops::Sink {
 public:
  explicit Kept(std::uint64_t size) { bytes.reserve(static_cast<qsizetype>(size)); }
  io::Failure Write(const char* data, std::size_t n) override {
    bytes.append(data, static_cast<qsizetype>(n));
    return {};
  }
  QByteArray bytes;
};

}  // namespace

QStringList ResultCopy::formats() const {
  if (!result_.text) return {kBytes};
  return {kText, kUtf8Text, kBytes};
}

bool ResultCopy::hasFormat(const QString& mimeType) const {
  return formats().contains(mimeType);
}

QVariant ResultCopy::retrieveData(const QString& mimeType, QMetaType type) const {
  if (!hasFormat(mimeType)) return QMimeData::retrieveData(mimeType, type);
  if (!bytes_) {
    Kept kept(result_.size);
    if (result_.whole) {
      kept.bytes = QByteArray(result_.bytes.data(), static_cast<qsizetype>(result_.bytes.size()));
    } else if (!ops::Run(result_.operation, *result_.source, kept).ok()) {
      kept.bytes.clear();
    }
    bytes_ = std::move(kept.bytes);
  }
  if (mimeType != kBytes && type.id() == QMetaType::QString) return QString::fromUtf8(*bytes_);
  return *bytes_;
}

}  // namespace zelvar::window
