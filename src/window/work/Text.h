#pragma once

// Where text crosses between bytes and Qt: the window's bytes are UTF-8 with CR LF line breaks,
// a widget holds a QString with LF line breaks.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelvar::window {

// ToQString turns bytes into a widget's text: CR LF becomes LF, and bytes that are not UTF-8
// show as replacement characters.
QString ToQString(std::string_view bytes);

// FromQString turns a widget's text into bytes: UTF-8, LF (and the paragraph separator a text
// document uses) becoming CR LF.
std::string FromQString(const QString& text);

// ReadableSize is a count of bytes as a person reads it: "512 bytes", "1.5 KiB", "4.0 GiB".
QString ReadableSize(std::uint64_t bytes);

// Pieces is text cut at every separator, the separators left out: n separators give n + 1
// pieces, an empty text one empty piece.
std::vector<std::string_view> Pieces(std::string_view text, char separator);

// kShownLimit is how many bytes of text a memo shows; past it the text is shown cut.
inline constexpr std::size_t kShownLimit = std::size_t{4} << 20;

// kResultShownLimit is how many bytes of a result the read-only memo shows. A result is there to
// be read and copied, "save" writes all of it, and laying out more text would hold the window up
// after a large command (about 50 ms a MiB).
inline constexpr std::size_t kResultShownLimit = std::size_t{1} << 20;

// ShownText is what a memo shows of a text of size bytes that starts with head: all of them, or,
// when there are more than limit, the first ones up to a character boundary at most limit bytes
// in. head holds the whole text or more than limit bytes of it. shown tells how many bytes of the
// text are shown: fewer than size when cut.
QString ShownText(std::string_view head, std::uint64_t size, std::size_t limit, std::size_t* shown);

}  // namespace zelvar::window
