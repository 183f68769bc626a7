/*
 * Answers file-exists tests and keeps dropped names in heap handles, which NewDropHandle makes,
 * DragQueryFileA reads and DragFinish frees, with one counter tracking those still live.
 */
#include <sys/stat.h>

#include <cstring>

#include "Platform.h"

namespace platform {

struct DropHandle {
  std::vector<std::string> names;
};

namespace {
int liveDrops = 0;
}  // namespace

bool FileExists(const std::string& name) {
  struct stat st;
  // stat stops at the first zero byte, so a name holding one would be tested as its shorter
  // prefix.
  if (name.empty() || name.find('\0') != std::string::npos) return false;
  return ::stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void DragAcceptFiles(HWND window, bool accept) {
  if (TForm* form = TForm::FormOf(window)) form->SetAcceptsDroppedFiles(accept);
}

HDROP NewDropHandle(std::vector<std::string> names) {
  ++liveDrops;
  return new DropHandle{std::move(names)};
}

unsigned DragQueryFileA(HDROP drop, unsigned index, char* buffer, unsigned size) {
  if (drop == nullptr) return 0;
  if (index == 0xFFFFFFFFu) return static_cast<unsigned>(drop->names.size());
  if (index >= drop->names.size()) return 0;
  const std::string& name = drop->names[index];
  if (buffer == nullptr) return static_cast<unsigned>(name.size());
  if (size == 0) return 0;
  // One byte is kept for the zero: a 6-byte name with size 4 copies 3 bytes and returns 3.
  std::size_t copied = std::min<std::size_t>(name.size(), size - 1);
  std::memcpy(buffer, name.data(), copied);
  buffer[copied] = '\0';
  return static_cast<unsigned>(copied);
}

void DragFinish(HDROP drop) {
  if (drop == nullptr) return;
  --liveDrops;
  delete drop;
}

int LiveDropHandles() {
  return liveDrops;
}

}  // namespace platform
