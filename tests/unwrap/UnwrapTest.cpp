// Recognising what people paste: each wrapping as the tools that make it write it, the bytes it
// decodes to made by a standard tool in the test (base64 -d, openssl, Python's base64 and email
// modules), and the note written out; texts that only look like a wrapping decode as they stand.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base64/Base64.h"
#include "support/Support.h"
#include "unwrap/Unwrap.h"
#include "window/work/Messages.h"

namespace {

using zelvar::unwrap::Unwrap;
using zelvar::unwrap::Unwrapped;
using zelvar::unwrap::Wrapping;

class UnwrapTest : public testing::Test {
 protected:
  // Shell runs command with sh in the test's folder and gives its standard output.
  std::string Shell(const std::string& command) {
    RunResult run = RunProgram("/bin/sh", {"-c", command}, {.cwd = dir_.path()});
    EXPECT_EQ(run.status, 0) << command << ": " << run.err;
    return run.out;
  }
  // Python runs a Python program with the arguments given (Debian's python3, which the set-up
  // installs).
  std::string Python(const std::string& program, const std::vector<std::string>& args = {}) {
    std::vector<std::string> all = {"-c", program};
    all.insert(all.end(), args.begin(), args.end());
    RunResult run = RunProgram("/usr/bin/python3", all, {.cwd = dir_.path()});
    EXPECT_EQ(run.status, 0) << program << ": " << run.err;
    return run.out;
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    return dir_.Write(name, bytes);
  }

  TempDir dir_;
};

// Said is the note the window says of what was read of a pasted text.
std::string Said(const Unwrapped& unwrapped) {
  return zelvar::window::messages::PastedFindings(unwrapped.findings()).toStdString();
}

// Decoded is what the window would show and save for a pasted text.
std::string Decoded(const Unwrapped& unwrapped) {
  zelvar::base64::Decoded decoded = zelvar::base64::Decode(unwrapped.text());
  EXPECT_TRUE(decoded.ok()) << unwrapped.text();
  return decoded.bytes();
}

struct Case {
  std::string name;
  std::string pasted;
  Wrapping kind;
  std::string note;
  std::string expected;  // the bytes
};

void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.expected.empty());
    const Unwrapped unwrapped = Unwrap(c.pasted);
    EXPECT_EQ(unwrapped.kind(), c.kind);
    EXPECT_EQ(Said(unwrapped), c.note);
    EXPECT_EQ(Decoded(unwrapped), c.expected);
  }
}

// AsItStands is a text with no wrapping and the note it gets.
struct AsItStands {
  std::string pasted;
  std::string note;
};

// ExpectHandedOn checks that each text is handed on as it stands, the very bytes pasted, with
// its note.
void ExpectHandedOn(const std::vector<AsItStands>& cases) {
  for (const AsItStands& c : cases) {
    SCOPED_TRACE(c.pasted);
    const Unwrapped unwrapped = Unwrap(c.pasted);
    EXPECT_EQ(unwrapped.kind(), Wrapping::None);
    EXPECT_EQ(Said(unwrapped), c.note);
    EXPECT_EQ(unwrapped.text().data(), c.pasted.data());
    EXPECT_EQ(unwrapped.text().size(), c.pasted.size());
  }
}

TEST_F(UnwrapTest, DataUrlsMailPartsAndBasicHeadersGiveTheBytesTheyWrap) {
  Write("pic.png", RandomBytes(12345, 29));
  const std::string b64 = Shell("base64 -w 0 pic.png");
  const std::string lines = Shell("base64 pic.png");
  const std::string picture = Shell("base64 -w 0 pic.png | base64 -d");
  const std::string percent = Python(
      "import base64, urllib.parse; "
      "print(urllib.parse.quote(base64.b64encode(open('pic.png','rb').read()), safe=''), end='')");
  // A message with an attachment, as Python's mail library writes it, and the attachment's bytes
  // as its parser reads them.
  const std::string mail = Python(
      "from email.message import EmailMessage\n"
      "m = EmailMessage(); m['Subject'] = 'photo'; m['From'] = 'a@example.org'\n"
      "m.set_content('Here it is.')\n"
      "m.add_attachment(open('pic.png','rb').read(), maintype='image', subtype='png',"
      " filename='pic.png')\n"
      "open('mail.eml','wb').write(bytes(m)); print(m.as_string(), end='')");
  const std::string attachment = Python(
      "import email, sys\n"
      "m = email.message_from_binary_file(open('mail.eml','rb'))\n"
      "for p in m.walk():\n"
      "  if p.get('Content-Transfer-Encoding') == 'base64':"
      " sys.stdout.buffer.write(p.get_payload(decode=True))");
  // One part alone, from its headers on: CR LF line ends, as a mail program copies it.
  const std::string part = Python(
      "import base64\n"
      "body = base64.encodebytes(open('pic.png','rb').read()).decode()\n"
      "print('Content-Type: image/png; name=\"pic.png\"\\r\\nContent-Transfer-Encoding: base64"
      "\\r\\n\\r\\n' + body.replace('\\n', '\\r\\n'), end='')");
  const std::string credentials = Shell("printf user:pass | base64 | base64 -d");
  const std::string token = Shell("printf user:pass | base64 -w 0");
  ASSERT_EQ(credentials, "user:pass");

  Check({
      {"data: URL", "data:image/png;base64," + b64, Wrapping::DataUrl,
       "data: URL, image/png: 12,345 bytes decoded", picture},
      {"data: URL with parameters, its payload broken over lines",
       "DATA:image/svg+xml;charset=utf-8;name=a.svg;BASE64," + lines, Wrapping::DataUrl,
       "data: URL, image/svg+xml: 12,345 bytes decoded", picture},
      {"data: URL with percent escapes", "data:image/png;base64," + percent, Wrapping::DataUrl,
       "data: URL, image/png: 12,345 bytes decoded", picture},
      {"data: URL without a type", "  data:;base64," + b64 + "\n", Wrapping::DataUrl,
       "data: URL: 12,345 bytes decoded", picture},
      {"data: URL in an attribute's quotes", "\"data:image/png;base64," + b64 + "\"",
       Wrapping::DataUrl, "data: URL, image/png: 12,345 bytes decoded", picture},
      {"a whole message", mail, Wrapping::MailPart, "mail part, image/png: 12,345 bytes decoded",
       attachment},
      {"one part", part, Wrapping::MailPart, "mail part, image/png: 12,345 bytes decoded", picture},
      {"Authorization header", "Authorization: Basic " + token, Wrapping::Basic,
       "HTTP Basic credentials: 9 bytes decoded", credentials},
      {"Basic alone", "basic " + token + "\r\n", Wrapping::Basic,
       "HTTP Basic credentials: 9 bytes decoded", credentials},
  });
}

TEST_F(UnwrapTest, PemBlocksGiveTheirDer) {
  // A certificate of fixed size: an Ed25519 key, a fixed serial number and subject.
  Shell(
      "openssl req -x509 -newkey ed25519 -nodes -keyout key.pem -out cert.pem -days 2 "
      "-set_serial 1 -subj /CN=zelvar 2>/dev/null && "
      "openssl x509 -in cert.pem -outform der -out cert.der && "
      "openssl x509 -in cert.pem -text > cert.txt && "
      "openssl ecparam -name prime256v1 -genkey -noout -out ec.pem && "
      "openssl ec -in ec.pem -aes128 -passout pass:zelvar -out enc.pem 2>/dev/null");
  const std::string der = Shell("cat cert.der");
  const std::string cert = Shell("cat cert.pem");
  const std::string encrypted = Shell("cat enc.pem");
  ASSERT_NE(encrypted.find("DEK-Info: AES-128-CBC,"), std::string::npos);
  const std::string encryptedBody =
      Shell("sed -n '/^$/,/-----END/p' enc.pem | grep -v -e -----END | base64 -d");
  std::string indented = "certificate: |\n";
  for (std::size_t at = 0; at < cert.size();) {
    const std::size_t end = cert.find('\n', at) + 1;
    indented += "    " + cert.substr(at, end - at);
    at = end;
  }

  Check({
      {"certificate", cert, Wrapping::Pem, "PEM block CERTIFICATE: 295 bytes decoded", der},
      {"openssl's text, then the block", Shell("cat cert.txt"), Wrapping::Pem,
       "PEM block CERTIFICATE: 295 bytes decoded", der},
      {"a chain: the first block", "chain:\r\n" + cert + cert + Shell("cat key.pem"), Wrapping::Pem,
       "PEM block CERTIFICATE (the first of 3): 295 bytes decoded", der},
      {"indented in YAML", indented, Wrapping::Pem, "PEM block CERTIFICATE: 295 bytes decoded",
       der},
      {"encrypted key with its headers", encrypted, Wrapping::Pem,
       "PEM block EC PRIVATE KEY, encrypted with AES-128-CBC: 128 bytes decoded", encryptedBody},
      {"in a JSON string", Python("import json; print(json.dumps(open('cert.pem').read()))"),
       Wrapping::Pem, "PEM block CERTIFICATE: 295 bytes decoded", der},
  });
}

TEST_F(UnwrapTest, UrlSafeTokensQuotesAndJwtsAreRead) {
  // The bytes 0xFB 0xFF 0xBF encode to "+/+/", URL-safe "-_-_".
  Write("token.bin", RandomBytes(97, 30) + "\xFB\xFF\xBF");
  const std::string urlSafe = Python(
      "import base64; print(base64.urlsafe_b64encode(open('token.bin','rb').read()).decode(), "
      "end='')");
  ASSERT_EQ(urlSafe.size() % 4, 0u);
  const std::string unpadded = urlSafe.substr(0, urlSafe.find('='));
  ASSERT_NE(unpadded, urlSafe);
  const std::string decodeUrlSafe =
      "import base64, sys; t = sys.argv[1]; "
      "sys.stdout.buffer.write(base64.urlsafe_b64decode(t + '=' * (-len(t) % 4)))";
  const std::string token = Python(decodeUrlSafe, {unpadded});

  // A signed token as PyJWT writes one: HS256, the segments URL-safe without padding.
  const std::string jwt = Python(
      "import base64, hmac, hashlib, json\n"
      "def seg(b): return base64.urlsafe_b64encode(b).rstrip(b'=').decode()\n"
      "h = seg(json.dumps({'alg': 'HS256', 'typ': 'JWT'}, separators=(',', ':')).encode())\n"
      "p = seg(json.dumps({'sub': '1234567890', 'name': 'Zelvar ~?~'}, "
      "separators=(',', ':')).encode())\n"
      "s = seg(hmac.new(b'secret', (h + '.' + p).encode(), hashlib.sha256).digest())\n"
      "print(h + '.' + p + '.' + s, end='')");
  const std::size_t dot = jwt.find('.');
  const std::string header = Python(decodeUrlSafe, {jwt.substr(0, dot)});
  const std::string claims = Python(decodeUrlSafe, {jwt.substr(dot + 1, jwt.rfind('.') - dot - 1)});
  ASSERT_EQ(header, "{\"alg\":\"HS256\",\"typ\":\"JWT\"}");

  // PHP's json_encode escapes "/"; Python's Base64 breaks lines, which JSON writes as \n.
  Write("blob.bin", RandomBytes(300, 31));
  const std::string json = Python(
      "import base64, json; "
      "print(json.dumps(base64.encodebytes(open('blob.bin','rb').read()).decode())"
      ".replace('/', '\\\\/'), end='')");
  ASSERT_NE(json.find("\\/"), std::string::npos);
  ASSERT_NE(json.find("\\n"), std::string::npos);
  const std::string blob = Python(
      "import base64, json, sys; "
      "sys.stdout.buffer.write(base64.b64decode(json.loads(sys.argv[1])))",
      {json});
  const std::string hello = Shell("printf SGVsbG8= | base64 -d");

  // A long token whose padding was cut off.
  Write("long.bin", RandomBytes(100000, 32));
  const std::string longText = Shell("base64 -w 0 long.bin | tr -d = | tee long.txt");
  const std::string longBytes = Python(
      "import base64, sys; t = open('long.txt').read(); "
      "sys.stdout.buffer.write(base64.b64decode(t + '=' * (-len(t) % 4)))");

  Check({
      {"URL-safe without padding", unpadded, Wrapping::UrlSafe, "URL-safe Base64 without padding",
       token},
      {"URL-safe with padding", urlSafe + "\n", Wrapping::UrlSafe, "URL-safe Base64", token},
      {"standard without padding", "SGVsbG8", Wrapping::Unpadded, "Base64 without padding", hello},
      {"a long token without padding", longText, Wrapping::Unpadded, "Base64 without padding",
       longBytes},
      {"JWT", jwt, Wrapping::Jwt, "JWT: header and payload decoded; the signature is not checked",
       "header: " + header + "\npayload: " + claims},
      {"JWT in quotes", "\"" + jwt + "\"", Wrapping::Jwt,
       "JWT: header and payload decoded; the signature is not checked",
       "header: " + header + "\npayload: " + claims},
      {"double quotes", "\"SGVsbG8=\"", Wrapping::Quoted, "text in quotes: 5 bytes decoded", hello},
      {"single quotes, URL-safe", "'" + unpadded + "'", Wrapping::Quoted,
       "text in quotes, URL-safe Base64 without padding: 100 bytes decoded", token},
      {"JSON string with escapes", json, Wrapping::Quoted, "JSON string: 300 bytes decoded", blob},
  });
}

TEST_F(UnwrapTest, LookAlikesDecodeAsTheyStand) {
  ExpectHandedOn({
      {"dataAAAA", ""},
      {"BasicAAA", ""},
      {"Basic", ""},
      {"SGVsbG8=", ""},
      {"data:AAA", "1 character outside the Base64 alphabet (':' at 5) was read as '/'"},
      {"data:,AA", "2 characters outside the Base64 alphabet (first: ':' at 5) were read as '/'"},
      {"-----\nAAAA\n-----",
       "10 characters outside the Base64 alphabet (first: '-' at 1) were "
       "read as '/'"},
      {"-----BEGIN X-----\nAAAA\n",
       "11 characters outside the Base64 alphabet (first: '-' at 1) "
       "were read as '/'"},
      {"Basic ", "1 character outside the Base64 alphabet (' ' at 6) was read as '/'"},
      {"Basic dXNl cjpw",
       "2 characters outside the Base64 alphabet (first: ' ' at 6) were read "
       "as '/'"},
      {"www.example.com",
       "2 characters outside the Base64 alphabet (first: '.' at 4) were read "
       "as '/'"},
      {"\"AAA", "1 character outside the Base64 alphabet ('\"' at 1) was read as '/'"},
      {"hello world", "1 character outside the Base64 alphabet (' ' at 6) was read as '/'"},
      {"Content-Type: a/b\n\nAAAA",
       "3 characters outside the Base64 alphabet (first: '-' at 8) "
       "were read as '/'"},
  });
}

// The note about characters outside the alphabet says what the decoder does: each ASCII one
// decodes as "/" and each byte of the others as "A", "=" that pads the last group is no such
// character, and the place counts every character before it, line breaks too.
TEST(UnwrapOutside, TheNoteSaysWhatTheDecoderReads) {
  const std::vector<AsItStands> cases = {
      {.pasted = "AAAAAAAAAAAAAAAAAAAA............",
       .note = "12 characters outside the Base64 alphabet (first: '.' at 21) were read as '/'"},
      {.pasted = "AAAAAAAAAA\r\nAAAAAAAAAA............",
       .note = "12 characters outside the Base64 alphabet (first: '.' at 23) were read as '/'"},
      {.pasted = "AAAAAAA.AA==",
       .note = "1 character outside the Base64 alphabet ('.' at 8) was read as '/'"},
      {.pasted = "AA=AAAA=",
       .note = "1 character outside the Base64 alphabet ('=' at 3) was read as '/'"},
      {.pasted = "AAAAAA=.",
       .note = "1 character outside the Base64 alphabet ('.' at 8) was read as '/'"},
      {.pasted = "AAAAA\xC3\xA9",
       .note =
           "1 character outside the Base64 alphabet ('\xC3\xA9' at 6) was read as 'A' for each of "
           "its bytes"},
      {.pasted = "AAAA.\xC3\xA9\xE2\x82\xAC",
       .note = "3 characters outside the Base64 alphabet (first: '.' at 5) were read as '/', or "
               "'A' for "
               "each byte of the 2 past ASCII"},
      {.pasted = "AAA\tAAAA",
       .note = "1 character outside the Base64 alphabet ('\\t' at 4) was read as '/'"},
      {.pasted = std::string("AAA\0AAAA", 8),
       .note = "1 character outside the Base64 alphabet ('\\x00' at 4) was read as '/'"},
      {.pasted = "AAAA\xFF",
       .note = "1 character outside the Base64 alphabet ('\\xff' at 5) was read as 'A' for "
               "each of its bytes"},
  };
  ExpectHandedOn(cases);
  // The claim checked against the decoder: the same bytes as the text with the substitutes.
  for (const auto& c : cases) {
    std::string substituted = c.pasted;
    for (char& ch : substituted) {
      const auto byte = static_cast<unsigned char>(ch);
      if (byte >= 0x80)
        ch = 'A';
      else if (zelvar::base64::kDecodeTable[byte] >= 64 && ch != '\r' && ch != '\n' && ch != '=')
        ch = '/';
    }
    const auto a = zelvar::base64::Decode(c.pasted);
    const auto b = zelvar::base64::Decode(substituted);
    EXPECT_EQ(a.ok(), b.ok()) << c.pasted;
    EXPECT_EQ(a.bytes(), b.bytes()) << c.pasted;
  }
}

// The first character outside the alphabet is found wherever it stands among the blocks the
// counting pass compares at once; the line breaks of a long text are counted, so that its padding
// is told apart; and a clean text of any length is handed on uncopied.
TEST(UnwrapOutside, EveryPlaceInALongText) {
  const std::string clean = zelvar::base64::Encode(RandomBytes(100000, 33));
  ASSERT_TRUE(clean.ends_with("=="));
  ASSERT_EQ(clean.size(), 136844u);
  const struct {
    std::size_t at;
    const char* place;
  } cases[] = {{0, "1"},        {1, "2"},        {15, "16"},         {16, "17"}, {17, "18"},
               {31, "32"},      {32, "33"},      {33, "34"},         {63, "64"}, {64, "65"},
               {4093, "4,094"}, {4095, "4,096"}, {136841, "136,842"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    std::string text = clean;
    ASSERT_NE(text[c.at], '\r');
    ASSERT_NE(text[c.at], '\n');
    text[c.at] = '#';
    EXPECT_EQ(Said(Unwrap(text)), std::string("1 character outside the Base64 alphabet ('#' at ") +
                                      c.place + ") was read as '/'");
  }
  const Unwrapped whole = Unwrap(clean);
  EXPECT_EQ(whole.kind(), Wrapping::None);
  EXPECT_EQ(Said(whole), "");
  EXPECT_EQ(whole.text().data(), clean.data());
}

// Forms read as their standards have them: a JWT's header is a JSON object that names its
// algorithm (RFC 7515), a mail header may be folded over lines (RFC 5322), and what only looks
// like a wrapping or like URL-safe Base64 is not called one.
TEST(UnwrapRules, FormsAreReadAsTheirStandardsHaveThem) {
  const struct {
    std::string pasted;
    Wrapping kind;
    const char* note;
  } cases[] = {
      // {"typ":"JWT"}, {} and [1] as headers.
      {"eyJ0eXAiOiJKV1QifQ.eyJhIjoxfQ.c2ln", Wrapping::None,
       "2 characters outside the Base64 alphabet (first: '.' at 19) were read as '/'"},
      {"e30.e30.c2ln", Wrapping::None,
       "2 characters outside the Base64 alphabet (first: '.' at 4) were read as '/'"},
      {"WzFd.eyJhIjoxfQ.c2ln", Wrapping::None,
       "2 characters outside the Base64 alphabet (first: '.' at 5) were read as '/'"},
      {"eyJhbGciOiJub25lIn0.eyJhIjoxfQ.", Wrapping::Jwt,
       "JWT: header and payload decoded; the signature is not checked"},
      // Five segments are a JWE only when the header names its encryption.
      {"eyJhbGciOiJkaXIifQ..aXY.Y3Q.dGFn", Wrapping::None,
       "4 characters outside the Base64 alphabet (first: '.' at 19) were read as '/'"},
      {"Content-Type:\r\n\ttext/plain;\r\n charset=utf-8\r\nContent-Transfer-Encoding:\r\n "
       "base64\r\n\r\naGVsbG8=\r\n",
       Wrapping::MailPart, "mail part, text/plain: 5 bytes decoded"},
      {"my-file_name", Wrapping::None,
       "2 characters outside the Base64 alphabet (first: '-' at 3) were read as '/'"},
      {"Hello_World_2024", Wrapping::None,
       "2 characters outside the Base64 alphabet (first: '_' at 6) were read as '/'"},
      {"/usr/local/bin", Wrapping::None, "this looks like a file path, not Base64"},
      {"550e8400-e29b-41d4-a716-446655440000", Wrapping::None,
       "this is a UUID, not Base64: 4 of 36 characters are outside the alphabet"},
      {"name: YQ==", Wrapping::None,
       "4 characters outside the Base64 alphabet (first: ':' at 5) were read as '/'"},
      {"Grüße=20aus=20Köln=\n", Wrapping::None,
       "this looks like quoted-printable text, not Base64: 6 of 19 characters are outside the "
       "alphabet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pasted);
    const Unwrapped unwrapped = Unwrap(c.pasted);
    EXPECT_EQ(unwrapped.kind(), c.kind);
    EXPECT_EQ(Said(unwrapped), c.note);
  }
}

TEST(UnwrapCount, ThousandsAreGrouped) {
  const struct {
    unsigned long long n;
    const char* text;
  } cases[] = {{0, "0"},
               {999, "999"},
               {1000, "1,000"},
               {12345, "12,345"},
               {1234567, "1,234,567"},
               {18446744073709551615ull, "18,446,744,073,709,551,615"}};
  for (const auto& c : cases) EXPECT_EQ(zelvar::unwrap::GroupedCount(c.n), c.text);
}

}  // namespace
