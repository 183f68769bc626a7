#include "window/work/Text.h"

#include <iterator>

#include "window/work/Messages.h"

namespace zelvar::window {

QString ToQString(std::string_view bytes) {
  QByteArray text(bytes.data(), static_cast<qsizetype>(bytes.size()));
  text.replace("\r\n", "\n");
  return QString::fromUtf8(text);
}

std::string FromQString(const QString& text) {
  QString plain = text;
  plain.replace(QChar::ParagraphSeparator, u'\n');
  QByteArray bytes = plain.toUtf8();
  bytes.replace("\n", "\r\n");
  return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString ShownText(std::string_view head, std::uint64_t size, std::size_t limit,
                  std::size_t* shown) {
  if (size <= limit) {
    *shown = static_cast<std::size_t>(size);
    return ToQString(head.substr(0, *shown));
  }
  std::size_t end = limit;
  // Back off to the start of a UTF-8 sequence so the last character shown is whole, and keep a
  // CR LF pair together.
  auto continuation = [&](std::size_t i) {
    return (static_cast<unsigned char>(head[i]) & 0xC0) == 0x80;
  };
  for (int step = 0; step < 3 && end > 0 && continuation(end); ++step) --end;
  if (end > 0 && head[end - 1] == '\r' && head[end] == '\n') --end;
  *shown = end;
  return ToQString(head.substr(0, end));
}

QString ReadableSize(std::uint64_t bytes) {
  if (bytes < 1024) return messages::Bytes(bytes);
  static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
  double size = static_cast<double>(bytes) / 1024;
  std::size_t unit = 0;
  // Rounded to one decimal, a size just short of the next unit reads as that unit.
  while (size >= 1023.95 && unit + 1 < std::size(kUnits)) {
    size /= 1024;
    ++unit;
  }
  return messages::Size(size, kUnits[unit]);
}

std::vector<std::string_view> Pieces(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

}  // namespace zelvar::window
