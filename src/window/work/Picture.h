#pragma once

// Decoded bytes that are a picture: read as an image of a format whose bytes say what they are
// (PNG, JPEG, GIF, BMP, and WebP and SVG where Qt's plugins for them are installed), to be shown
// in place of their text.

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>
#include <string_view>

namespace zelvar::window {

// Picture is an image read from a result, and what is said of it.
struct Picture {
  QImage image;
  QString note;  // "PNG image, 640 × 480, 12.3 KiB; save keeps every byte"
};

// kPictureSide is the most pixels a picture is read at on either side: a larger one is read scaled
// down to it, where its format allows, since the memo shows it smaller still.
inline constexpr int kPictureSide = 1024;

// PictureSize is what the first bytes of a picture say of it: its format and size in pixels.
struct PictureSize {
  QString format;
  QSize size;
};

// ProbePicture reads the format and size of a picture from head, its first bytes, without
// reading the picture; nothing when they are no picture's of a format ReadPicture shows.
std::optional<PictureSize> ProbePicture(std::string_view head);

// ReadPicture reads bytes, a whole result, as a picture; nothing when they are none of those.
std::optional<Picture> ReadPicture(std::string_view bytes);

}  // namespace zelvar::window
