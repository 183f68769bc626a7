#include "window/work/Picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <mutex>

#include "window/work/Messages.h"

namespace zelvar::window {

namespace {

// IsShownFormat tells that format is one whose bytes say surely what they are: the readers of
// others (TGA, WBMP, ...) take many bytes that are no picture for one, and would show noise.
bool IsShownFormat(const QByteArray& format) {
  static const char* const kShown[] = {"png", "jpeg", "jpg", "gif", "bmp", "webp", "svg", "svgz"};
  for (const char* shown : kShown) {
    if (format == shown) return true;
  }
  return false;
}

// Quiet keeps what Qt's image readers say (qt.svg: "Error while inflating gzip file", libpng's
// warnings) off the terminal while this thread tries bytes as a picture: bytes that are no picture
// are the common case, not a fault. Messages from other threads go on as before.
class Quiet {
 public:
  Quiet() {
    std::lock_guard guard(lock);
    if (users++ == 0) previous = qInstallMessageHandler(Drop);
    quiet = true;
  }
  ~Quiet() {
    quiet = false;
    std::lock_guard guard(lock);
    if (--users == 0) qInstallMessageHandler(previous);
  }
  Quiet(const Quiet&) = delete;
  Quiet& operator=(const Quiet&) = delete;

 private:
  static void Drop(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (quiet) return;
    QtMessageHandler forward = nullptr;
    {
      std::lock_guard guard(lock);
      forward = previous;
    }
    if (forward != nullptr) forward(type, context, text);
  }

  static inline std::mutex lock;
  static inline int users = 0;
  static inline QtMessageHandler previous = nullptr;
  static inline thread_local bool quiet = false;
};

// BytesReader reads a picture from bytes in place, which outlive it, of a shown format only.
class BytesReader {
 public:
  explicit BytesReader(std::string_view bytes)
      : data_(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()))) {
    buffer_.setData(data_);
    if (buffer_.open(QIODevice::ReadOnly)) reader_.setDevice(&buffer_);
    // Only what the bytes hold counts, never a format guessed from elsewhere.
    reader_.setDecideFormatFromContent(true);
  }
  // reader is the reader when the bytes are a picture of a shown format, else null.
  QImageReader* reader() {
    if (reader_.device() == nullptr || !reader_.canRead() || !IsShownFormat(reader_.format()))
      return nullptr;
    return &reader_;
  }

 private:
  QByteArray data_;
  QBuffer buffer_;
  QImageReader reader_;
};

}  // namespace

std::optional<PictureSize> ProbePicture(std::string_view head) {
  const Quiet quiet;
  BytesReader bytes(head);
  QImageReader* reader = bytes.reader();
  if (reader == nullptr || !reader->size().isValid()) return std::nullopt;
  return PictureSize{QString::fromLatin1(reader->format()).toUpper(), reader->size()};
}

std::optional<Picture> ReadPicture(std::string_view bytes) {
  const Quiet quiet;
  BytesReader read(bytes);
  QImageReader* reader = read.reader();
  if (reader == nullptr) return std::nullopt;
  const QString format = QString::fromLatin1(reader->format()).toUpper();
  const QSize size = reader->size();
  if (size.isValid() && (size.width() > kPictureSide || size.height() > kPictureSide))
    reader->setScaledSize(size.scaled(kPictureSide, kPictureSide, Qt::KeepAspectRatio));
  QImage image = reader->read();
  if (image.isNull()) return std::nullopt;
  const QSize full = size.isValid() ? size : image.size();
  return Picture{std::move(image), messages::PictureDecoded(format, full.width(), full.height(),
                                                            messages::CountOfBytes(bytes.size()))};
}

}  // namespace zelvar::window
