/*
 * Reads the whole file, then squeezes out its white space in place.
 */
#include "FileWords.h"

#include "Base64.h"
#include "InputFile.h"

std::string ReadFileWords(const std::string& name, std::error_code& error) {
  std::string words = zelvar::io::ReadWholeFile(name, error);
  words.resize(Base64StripSpace(words.data(), words.size()));
  return words;
}
