#include "window/Text.h"

namespace zelvar::window {

QString ToQString(const std::string& bytes) {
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

QString ShownText(const std::string& bytes, std::size_t limit, bool* cut) {
  *cut = bytes.size() > limit;
  if (!*cut) return ToQString(bytes);
  std::size_t end = limit;
  // Back off to the start of a UTF-8 sequence so the last character shown is whole, and keep a
  // CR LF pair together.
  auto continuation = [&](std::size_t i) {
    return (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80;
  };
  for (int step = 0; step < 3 && end > 0 && continuation(end); ++step) --end;
  if (end > 0 && bytes[end - 1] == '\r' && bytes[end] == '\n') --end;
  return ToQString(bytes.substr(0, end)) +
         QStringLiteral(
             "\n\n[The text is cut here: it is too large to show. The first %1 of its "
             "%2 bytes are shown; all of them are kept.]")
             .arg(end)
             .arg(bytes.size());
}

}  // namespace zelvar::window
