#include "verify/FileCheck.h"

#include <algorithm>
#include <string>

#include "verify/FileDigests.h"

namespace zelvar::verify {

FileCheck::FileCheck(std::string_view text, std::string_view fileName)
    : check_(text, fileName),
      computing_(check_.Algorithms()),
      digests_(std::make_unique<FileDigests>(computing_)) {}

FileCheck::~FileCheck() = default;
FileCheck::FileCheck(FileCheck&&) noexcept = default;
FileCheck& FileCheck::operator=(FileCheck&&) noexcept = default;

bool FileCheck::Feeds() const {
  return !digests_->Empty();
}

void FileCheck::Feed(const char* data, std::size_t n) {
  digests_->Update(data, n);
}

bool FileCheck::PassEnded(std::string_view md5) {
  computed_.merge(digests_->Final());
  if (!md5.empty()) computed_[Algorithm::Md5] = std::string(md5);
  // A later pass that could not make a digest it was for would not make it on the next either.
  if (!first_ &&
      !std::ranges::all_of(computing_, [&](Algorithm a) { return computed_.contains(a); }))
    return false;
  first_ = false;
  computing_ = check_.More(computed_);
  if (computing_.empty()) return false;
  digests_ = std::make_unique<FileDigests>(computing_);
  return true;
}

}  // namespace zelvar::verify
