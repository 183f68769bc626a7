/*
 * Defines the batch mode's two fixed messages; the header's extern declarations give these const
 * objects the external linkage Run.cpp needs.
 */
#include "cli/Cli.h"

namespace zelvar::cli {

// Written unchanged at each help word, so every line end must be in the text.
const std::string_view kHelpText =
    "commandline options\n"
    "-h, --help\n"
    "\tshows this usage\n"
    "\n"
    "-i, --input [-f [filename]] | [ \"..string...\" ]\n"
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

// Without an output file, Commit adds a second line end, so an empty line follows.
const std::string_view kNoOperation = "invalid caliculation. usage: -h\n";

}  // namespace zelvar::cli
