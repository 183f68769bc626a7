#pragma once

// Where text crosses between bytes and Qt: the window's bytes are UTF-8 with CR LF line breaks,
// a widget holds a QString with LF line breaks.

#include <QString>
#include <cstddef>
#include <string>

namespace zelvar::window {

// ToQString turns bytes into a widget's text: CR LF becomes LF, and bytes that are not UTF-8
// show as replacement characters.
QString ToQString(const std::string& bytes);

// FromQString turns a widget's text into bytes: UTF-8, LF (and the paragraph separator a text
// document uses) becoming CR LF.
std::string FromQString(const QString& text);

// kShownLimit is how many bytes of text a memo shows; past it the text is shown cut.
inline constexpr std::size_t kShownLimit = std::size_t{4} << 20;

// ShownText is what a memo shows of bytes: all of them, or, when there are more than limit, the
// first ones up to a character boundary at most limit bytes in, followed by a note saying the
// text was cut. cut tells which.
QString ShownText(const std::string& bytes, std::size_t limit, bool* cut);

}  // namespace zelvar::window
