#pragma once

// A file checked against the digests a text publishes, over as many passes through the file as
// the verdict needs: what the window's worker calls, feeding it the bytes of each pass as they
// are read.

#include <cstddef>
#include <memory>
#include <set>
#include <string_view>

#include "verify/DigestCheck.h"

namespace zelvar::verify {

class FileDigests;

// FileCheck reads the text once and is fed every pass through the file: the first pass computes
// the algorithms the text calls for; while those leave the verdict open, each later pass computes
// the next likeliest (see DigestCheck::More). MD5 is the digest operation's and is given, not fed.
// Fed from one thread at a time.
class FileCheck {
 public:
  // FileCheck checks the file fileName (only its base name counts) against text, ready for the
  // first pass.
  FileCheck(std::string_view text, std::string_view fileName);
  ~FileCheck();
  FileCheck(FileCheck&&) noexcept;
  FileCheck& operator=(FileCheck&&) noexcept;

  // computing is the algorithms the pass under way computes, MD5 among them on the first pass when
  // the text calls for it.
  const std::set<Algorithm>& computing() const { return computing_; }
  // Feeds tells whether the pass under way computes a digest from what it is fed, one besides MD5.
  bool Feeds() const;
  // Feed takes the next bytes of the pass under way.
  void Feed(const char* data, std::size_t n);
  // PassEnded takes the digests of the pass under way, which has read the whole file; md5 is the
  // file's MD5, given once, at the end of the first pass. It tells whether the verdict wants
  // another pass, for which the check is then ready; it never does when a digest could not be
  // made.
  bool PassEnded(std::string_view md5 = {});
  // Judge is the verdict on what the passes that ended computed.
  Judgement Judge() const { return check_.Judge(computed_); }

 private:
  DigestCheck check_;
  std::set<Algorithm> computing_;
  std::unique_ptr<FileDigests> digests_;
  ComputedDigests computed_;
  bool first_ = true;
};

}  // namespace zelvar::verify
