#include "unwrap/Wrappings.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "base64/Base64.h"
#include "unwrap/Content.h"
#include "unwrap/Payload.h"

namespace zelvar::unwrap {

namespace {

// Lines walks a text line by line, each line without its LF and a CR before it. The last line
// read may be read again once.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  // Next gives the next line and the offset it begins at, or false at the end of the text.
  bool Next(std::string_view& line, std::size_t& begin) {
    if (at_ >= text_.size()) return false;
    begin = last_ = at_;
    std::size_t end = text_.find('\n', at_);
    at_ = end == std::string_view::npos ? (end = text_.size()) : end + 1;
    line = text_.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  }
  // Unread makes Next give the last line again.
  void Unread() { at_ = last_; }
  // at is the offset of the next line.
  std::size_t at() const { return at_; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t last_ = 0;
};

bool EqualsNoCase(std::string_view text, std::string_view word) {
  return text.size() == word.size() && StartsWithNoCase(text, word);
}

bool IsLetterOrDigit(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Owned is found with its text copied, for a text that was made from the pasted one and is
// about to go.
Unwrapped Owned(const Unwrapped& found) {
  return Unwrapped(std::string(found.text()), found.findings());
}

// Alphabet is read with the alphabet and padding of payload.
Findings Alphabet(Findings findings, const Payload& payload) {
  findings.urlSafe = payload.urlSafe;
  findings.unpadded = payload.unpadded;
  return findings;
}

// Found is the answer for the payload of a wrapping read: the payload, rewritten where the decoder
// would not read it as it stands, and what was read, with the payload's alphabet and the bytes it
// decodes to.
Unwrapped Found(std::string_view text, const Payload& payload, Findings findings) {
  findings = Alphabet(std::move(findings), payload);
  findings.bytes = payload.Bytes();
  if (payload.AsIs()) return Unwrapped(text, std::move(findings));
  return Unwrapped(Canonical(text), std::move(findings));
}

// Token tells whether text is one word that holds a letter or a digit, broken over lines only
// where lines are allowed: words apart are not one token, and dashes alone are a rule.
bool Token(std::string_view text, bool lines) {
  bool letters = false;
  for (unsigned char c : text) {
    if (IsWhite(c) && !(lines && (c == '\r' || c == '\n'))) return false;
    letters |= IsLetterOrDigit(c);
  }
  return letters;
}

// Unescape reads the escapes of a JSON string's inside into out; false for a broken escape, a
// bare quote, or an escaped character past ASCII (Base64 holds none).
bool Unescape(std::string_view text, std::string& out) {
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') return false;
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    if (++i == text.size()) return false;
    switch (text[i]) {
      case '"':
      case '\\':
      case '/':
        c = text[i];
        break;
      case 'n':
        c = '\n';
        break;
      case 'r':
        c = '\r';
        break;
      case 't':
        c = '\t';
        break;
      case 'b':
        c = '\b';
        break;
      case 'f':
        c = '\f';
        break;
      case 'u': {
        if (text.size() - i < 5) return false;
        int code = 0;
        for (std::size_t k = 1; k <= 4; ++k) {
          const int digit = HexValue(text[i + k]);
          if (digit < 0) return false;
          code = code * 16 + digit;
        }
        if (code >= 0x80) return false;
        c = static_cast<char>(code);
        i += 4;
        break;
      }
      default:
        return false;
    }
    out.push_back(c);
  }
  return true;
}

// Armour is the label of a PEM line "-----WORD LABEL-----" (white space around it left out), or
// nothing.
std::optional<std::string_view> Armour(std::string_view line, std::string_view word) {
  line = Trim(line);
  constexpr std::string_view kDashes = "-----";
  if (line.size() < 2 * kDashes.size() || !line.starts_with(kDashes) || !line.ends_with(kDashes))
    return std::nullopt;
  line = line.substr(kDashes.size(), line.size() - 2 * kDashes.size());
  if (!line.starts_with(word) || line.size() < word.size() + 2 || line[word.size()] != ' ')
    return std::nullopt;
  std::string_view label = line.substr(word.size() + 1);
  for (unsigned char c : label) {
    if (c < 0x20 || c >= 0x7F) return std::nullopt;
  }
  return label;
}

// IsPayloadLine tells whether a line may be one of a Base64 body's lines.
bool IsPayloadLine(std::string_view line) {
  for (unsigned char c : line) {
    if (!IsLetterOrDigit(c) && c != '+' && c != '/' && c != '=' && !IsWhite(c)) return false;
  }
  return true;
}

// PemBlock is a PEM block's payload and what its header lines say of its encryption.
struct PemBlock {
  std::string_view body;
  std::string_view procType, dekInfo;
  std::string_view checksum;  // the Base64 of an OpenPGP armor's CRC-24, when it has one
};

// Crc24 is the checksum of an OpenPGP armor's body (RFC 4880, 6.1).
std::uint32_t Crc24(std::string_view bytes) {
  std::uint32_t crc = 0xB704CE;
  for (unsigned char c : bytes) {
    crc ^= static_cast<std::uint32_t>(c) << 16;
    for (int i = 0; i < 8; ++i) {
      crc <<= 1;
      if (crc & 0x1000000) crc ^= 0x1864CFB;
    }
  }
  return crc & 0xFFFFFF;
}

// ReadPemBlock reads a block whose BEGIN line, of label, was just read: header lines and a blank
// line if there are any, the body, the END line of the same label. Gives nothing, with the line
// that ends the attempt left to be read again, for anything else.
std::optional<PemBlock> ReadPemBlock(std::string_view text, Lines& lines, std::string_view label) {
  PemBlock block;
  std::string_view line;
  std::size_t begin = 0;
  if (!lines.Next(line, begin)) return std::nullopt;
  if (line.find(':') != std::string_view::npos) {
    while (!Trim(line).empty()) {
      const std::size_t colon = line.find(':');
      if (line[0] != ' ' && line[0] != '\t') {
        if (colon == std::string_view::npos) {
          lines.Unread();
          return std::nullopt;
        }
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = Trim(line.substr(colon + 1));
        if (name == "Proc-Type") block.procType = value;
        if (name == "DEK-Info") block.dekInfo = value;
      }
      if (!lines.Next(line, begin)) return std::nullopt;
    }
    if (!lines.Next(line, begin)) return std::nullopt;
  }
  const std::size_t bodyBegin = begin;
  std::optional<std::size_t> checksumAt;
  for (;;) {
    if (std::optional<std::string_view> end = Armour(line, "END")) {
      if (*end != label) break;
      block.body = text.substr(bodyBegin, checksumAt.value_or(begin) - bodyBegin);
      return block;
    }
    // An OpenPGP armor's last line before its end may be "=" and the Base64 of a CRC-24.
    const std::string_view trimmed = Trim(line);
    if (!checksumAt && trimmed.size() == 5 && trimmed[0] == '=' && Examine(trimmed.substr(1)) &&
        trimmed.find('=', 1) == std::string_view::npos) {
      checksumAt = begin;
      block.checksum = trimmed.substr(1);
    } else if (checksumAt || !IsPayloadLine(line)) {
      break;
    }
    if (!lines.Next(line, begin)) return std::nullopt;
  }
  lines.Unread();
  return std::nullopt;
}

// MailHeaders is what a mail part's headers say of its body.
struct MailHeaders {
  std::string type, encoding, charset;
};

// Parameter is the value of parameter name (lower case) in a header's or a data: URL's list of
// "; name=value" parameters, its quotes left out; empty when there is none.
std::string Parameter(std::string_view list, std::string_view name) {
  for (std::size_t at = list.find(';'); at != std::string_view::npos; at = list.find(';', at + 1)) {
    const std::string_view rest = Trim(list.substr(at + 1));
    if (!StartsWithNoCase(rest, name) || rest.size() <= name.size() || rest[name.size()] != '=')
      continue;
    std::string_view value = rest.substr(name.size() + 1);
    value = Trim(value.substr(0, value.find(';')));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    return std::string(value);
  }
  return {};
}

// Header reads one unfolded header field, name and value, into headers.
void Header(std::string_view name, std::string_view value, MailHeaders& headers) {
  value = Trim(value);
  if (EqualsNoCase(name, "content-type")) {
    headers.type = Trim(value.substr(0, value.find(';')));
    headers.charset = Parameter(value, "charset");
  }
  if (EqualsNoCase(name, "content-transfer-encoding")) headers.encoding = value;
}

// ReadMailHeaders reads header lines from first, already read, through the blank line after
// them; a line that starts with white space continues the field before it, as mail folds long
// fields. Gives false, with the line that ends the attempt left to be read again, when a line is
// no header or the text ends first.
bool ReadMailHeaders(Lines& lines, std::string_view line, MailHeaders& headers) {
  bool any = false;
  std::size_t begin = 0;
  std::string_view name;
  std::string value;
  for (; !line.empty(); any = true) {
    if (line[0] == ' ' || line[0] == '\t') {
      if (!any) break;
      value.append(" ").append(Trim(line));
    } else {
      const std::size_t colon = line.find(':');
      if (colon == 0 || colon == std::string_view::npos) break;
      const std::string_view named = line.substr(0, colon);
      bool plain = true;
      for (unsigned char c : named) plain &= c > ' ' && c < 0x7F;
      if (!plain) break;
      Header(name, value, headers);
      name = named;
      value = line.substr(colon + 1);
    }
    if (!lines.Next(line, begin)) return false;
  }
  Header(name, value, headers);
  if (line.empty() && any) return true;
  lines.Unread();
  return false;
}

}  // namespace

std::optional<Unwrapped> DataUrl(std::string_view text) {
  text = Trim(text);
  constexpr std::string_view kScheme = "data:";
  constexpr std::string_view kMark = ";base64";
  if (!StartsWithNoCase(text, kScheme)) return std::nullopt;
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::string_view head = text.substr(kScheme.size(), comma - kScheme.size());
  if (head.size() < kMark.size() || !EqualsNoCase(head.substr(head.size() - kMark.size()), kMark))
    return std::nullopt;
  for (unsigned char c : head) {
    if (c <= ' ' || c >= 0x7F) return std::nullopt;
  }
  Findings findings{Wrapping::DataUrl};
  findings.type = head.substr(0, head.find(';'));
  findings.charset = Parameter(head, "charset");
  std::string_view body = text.substr(comma + 1);
  std::string unescaped;
  const bool escaped = body.find('%') != std::string_view::npos;
  if (escaped) {
    if (!Unpercent(body, unescaped)) return std::nullopt;
    body = unescaped;
  }
  const std::optional<Payload> payload = Examine(body);
  if (!payload) return std::nullopt;
  Unwrapped found = Found(body, *payload, std::move(findings));
  return escaped ? Owned(found) : found;
}

std::optional<Unwrapped> Basic(std::string_view text) {
  text = Trim(text);
  for (std::string_view header : {"authorization:", "proxy-authorization:"}) {
    if (StartsWithNoCase(text, header)) {
      text = Trim(text.substr(header.size()));
      break;
    }
  }
  constexpr std::string_view kScheme = "basic";
  if (!StartsWithNoCase(text, kScheme) || text.size() == kScheme.size() ||
      (text[kScheme.size()] != ' ' && text[kScheme.size()] != '\t'))
    return std::nullopt;
  const std::string_view token = Trim(text.substr(kScheme.size()));
  for (char c : token) {
    if (IsWhite(static_cast<unsigned char>(c))) return std::nullopt;
  }
  const std::optional<Payload> payload = Examine(token);
  if (!payload || payload->symbols == 0) return std::nullopt;
  return Found(token, *payload, Findings{Wrapping::Basic});
}

std::optional<Unwrapped> Jwt(std::string_view text) {
  text = Trim(text);
  // Three segments sign a token (JWS, RFC 7515); five encrypt one (JWE, RFC 7516), whose header
  // alone is readable.
  std::vector<std::string_view> segments;
  for (std::size_t at = 0;;) {
    const std::size_t dot = text.find('.', at);
    segments.push_back(text.substr(at, dot == std::string_view::npos ? dot : dot - at));
    if (dot == std::string_view::npos || segments.size() > 5) break;
    at = dot + 1;
  }
  if (segments.size() != 3 && segments.size() != 5) return std::nullopt;
  const bool encrypted = segments.size() == 5;
  for (std::string_view segment : segments) {
    for (unsigned char c : segment) {
      if (!IsLetterOrDigit(c) && c != '-' && c != '_') return std::nullopt;
    }
    if (!Examine(segment)) return std::nullopt;
  }
  if (segments[0].empty() || segments[encrypted ? 3 : 1].empty()) return std::nullopt;
  // A header is a JSON object: its first group tells before the whole is decoded.
  if (!base64::Decode(Canonical(segments[0].substr(0, 4))).bytes().starts_with('{'))
    return std::nullopt;
  const std::string header = base64::Decode(Canonical(segments[0])).bytes();
  // A JOSE header is a JSON object that names its algorithm ("alg"), and a JWE's its content
  // encryption ("enc").
  const nlohmann::json json = nlohmann::json::parse(header, nullptr, false);
  if (!json.is_object() || !json.contains("alg") || !json["alg"].is_string()) return std::nullopt;
  Findings findings{Wrapping::Jwt};
  if (encrypted) {
    if (!json.contains("enc") || !json["enc"].is_string()) return std::nullopt;
    findings.encrypted = true;
    return Unwrapped(base64::Encode("header: " + header), std::move(findings));
  }
  const std::string payload = base64::Decode(Canonical(segments[1])).bytes();
  return Unwrapped(base64::Encode("header: " + header + "\npayload: " + payload),
                   std::move(findings));
}

std::optional<Unwrapped> Pem(std::string_view text) {
  Lines lines(text);
  std::string_view line;
  std::size_t begin = 0;
  std::optional<PemBlock> block;
  std::string_view label;
  while (!block && lines.Next(line, begin)) {
    if (std::optional<std::string_view> begun = Armour(line, "BEGIN")) {
      label = *begun;
      block = ReadPemBlock(text, lines, label);
    }
  }
  if (!block) return std::nullopt;
  const std::optional<Payload> payload = Examine(block->body);
  if (!payload || payload->symbols == 0) return std::nullopt;
  Findings findings{Wrapping::Pem};
  findings.type = label;
  while (lines.Next(line, begin)) findings.blocks += Armour(line, "BEGIN").has_value();
  if (!block->checksum.empty()) {
    const std::string crc = base64::Decode(block->checksum).bytes();
    const std::uint32_t written =
        static_cast<std::uint32_t>(static_cast<unsigned char>(crc[0])) << 16 |
        static_cast<std::uint32_t>(static_cast<unsigned char>(crc[1])) << 8 |
        static_cast<unsigned char>(crc[2]);
    const bool matches = Crc24(base64::Decode(Canonical(block->body)).bytes()) == written;
    findings.checksum = matches ? Checksum::Matches : Checksum::Differs;
  }
  if (block->procType.find("ENCRYPTED") != std::string_view::npos) {
    findings.encrypted = true;
    findings.cipher = Trim(block->dekInfo.substr(0, block->dekInfo.find(',')));
  }
  return Found(block->body, *payload, std::move(findings));
}

std::optional<Unwrapped> MailPart(std::string_view text) {
  Lines lines(text);
  std::string_view line;
  std::size_t begin = 0;
  struct Part {
    std::string_view body;
    Payload payload;
    Findings findings;
  };
  std::optional<Part> first;
  std::uint64_t parts = 0;
  // Headers begin the text or follow a boundary line.
  bool headersMayStart = true;
  while (lines.Next(line, begin)) {
    const bool boundary = line.starts_with("--");
    if (!headersMayStart || boundary) {
      headersMayStart = boundary;
      continue;
    }
    headersMayStart = false;
    MailHeaders headers;
    if (!ReadMailHeaders(lines, line, headers) || !EqualsNoCase(headers.encoding, "base64"))
      continue;
    // The body runs to the next boundary line or the end.
    const std::size_t bodyBegin = lines.at();
    std::size_t bodyEnd = text.size();
    while (lines.Next(line, begin)) {
      if (line.starts_with("--")) {
        bodyEnd = begin;
        lines.Unread();
        break;
      }
    }
    const std::string_view body = text.substr(bodyBegin, bodyEnd - bodyBegin);
    const std::optional<Payload> payload = Examine(body);
    if (!payload || payload->symbols == 0) continue;
    // The first part is decoded; the others are counted, for the note to say that there are more.
    if (parts++ != 0) continue;
    first = {body, *payload, Findings{Wrapping::MailPart}};
    first->findings.type = headers.type;
    first->findings.charset = headers.charset;
  }
  if (!first) return std::nullopt;
  first->findings.parts = parts;
  return Found(first->body, first->payload, std::move(first->findings));
}

std::optional<Unwrapped> Bare(std::string_view text) {
  text = Trim(text);
  const std::optional<Payload> payload = Examine(text);
  if (!payload || payload->symbols == 0 || !Token(text, false) ||
      !(payload->urlSafe || payload->unpadded))
    return std::nullopt;
  // Words, paths and numbers are made of the alphabet too: a run counts as Base64 when it reads
  // as the encoding of random bytes or decodes to text or a known format.
  const bool random = LooksRandom(text) && !WordsApart(text);
  if (!random && ContentOf(base64::Decode(Canonical(text)).bytes()) == Content::Binary)
    return std::nullopt;
  return Unwrapped(
      Canonical(text),
      Alphabet(Findings{payload->urlSafe ? Wrapping::UrlSafe : Wrapping::Unpadded}, *payload));
}

std::optional<Unwrapped> Quoted(std::string_view text) {
  text = Trim(text);
  if (text.size() < 2) return std::nullopt;
  const char quote = text.front();
  if ((quote != '"' && quote != '\'') || text.back() != quote) return std::nullopt;
  const std::string_view inside = text.substr(1, text.size() - 2);
  std::string unescaped;
  if (quote == '"') {
    if (!Unescape(inside, unescaped)) return std::nullopt;
  } else {
    if (inside.find('\'') != std::string_view::npos) return std::nullopt;
    unescaped = inside;
  }
  for (auto recognise : {DataUrl, Basic, Jwt, Pem, MailPart}) {
    if (std::optional<Unwrapped> found = recognise(unescaped)) return Owned(*found);
  }
  const std::string_view body = Trim(unescaped);
  const std::optional<Payload> payload = Examine(body);
  if (!payload || payload->symbols == 0 || !Token(body, true)) return std::nullopt;
  Findings findings{Wrapping::Quoted};
  findings.json = quote == '"' && inside.find('\\') != std::string_view::npos;
  return Owned(Found(body, *payload, std::move(findings)));
}

}  // namespace zelvar::unwrap
