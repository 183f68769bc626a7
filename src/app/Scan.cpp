/*
 * Turns the words of a command line into a Request, reading left to right through one shared
 * cursor. An empty word ends the scan, whether it was given as such or comes from reading past the
 * last word. Words that match no option are passed over.
 */
#include "Batch.h"

namespace batch {

const std::string_view kHelpText =
    "commandline options\n"
    "-h, --help\n"
    "\tshows this usage\n"
    "\n"
    "-i, --input [-f [filename]] | [ \"..string..\" ]\n"
    "\tinput\n"
    "\n"
    "-o, --output [-f [filename]]\n"
    "\toutput.\n"
    "\twithout arguments(-f ..), outputs to stdout(cout).\n"
    "\n"
    "-f, --file [filename]\n"
    "\tfile to input/output\n"
    "\n"
    "-e, --base64-encode\n"
    "\tencode input to output with BASE64\n"
    "\n"
    "-d, --base64-decode\n"
    "\tdecode input to output with BASE64\n"
    "\n"
    "-m, --md5-hash\n"
    "\tcaliculates MD5.\n"
    "\n"
    "-n, --no-window\n"
    "\tshows no window\n"
    "\n";

const std::string_view kNoOperation = "invalid caliculation. usage: -h\n";

Request Scan(const std::vector<std::string>& words, const std::function<void()>& onHelp) {
  Request request;
  std::size_t next = 0;
  auto read = [&]() -> std::string { return next < words.size() ? words[next++] : (++next, ""); };
  auto is = [](const std::string& word, const char* shortForm, const char* longForm) {
    return word == shortForm || word == longForm;
  };

  std::string word;
  do {
    word = read();
    // The scan goes on if onHelp returns.
    if (is(word, "-h", "--help")) onHelp();
    if (is(word, "-i", "--input")) {
      word = read();
      if (word.empty()) break;
      if (is(word, "-f", "--file")) {
        request.inputIsFile = true;
        request.input = read();
      } else {
        request.inputIsFile = false;
        request.input = word;
      }
    }
    if (is(word, "-o", "--output")) {
      word = read();
      if (word.empty()) break;
      // A next word other than -f gives an empty name, and that word still reaches the operation
      // tests below, so -o -e also selects Encode.
      request.outputName = is(word, "-f", "--file") ? read() : std::string();
    }
    // Each match overwrites the operation, so the last one given wins: -e -m ends as Digest.
    if (is(word, "-e", "--base64-encode")) request.operation = Operation::Encode;
    if (is(word, "-d", "--base64-decode")) request.operation = Operation::Decode;
    if (is(word, "-m", "--md5-hash")) request.operation = Operation::Digest;
  } while (!word.empty());
  return request;
}

}  // namespace batch
