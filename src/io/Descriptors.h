#pragma once

// The descriptors a process was started with: the standard streams, closed ones among them, and
// any others its caller handed down (`exec 7>log`), which output names may lead to.

#include <sys/stat.h>

#include <string>

namespace zelvar::io {

// GuardProcess prepares a batch process: it notes the descriptors the process was started with,
// fills a closed standard stream with a stand-in so that a file opened later never takes its
// number (reading or writing the stand-in, by its number or by any name that leads to it, fails
// with EBADF, as the closed stream would), and ignores SIGXFSZ so that a file-size limit fails a
// write with EFBIG, which is reported, instead of killing the process. Call it first, once.
void GuardProcess();

// IgnoreFileSizeSignal is GuardProcess's SIGXFSZ part, for processes that write files otherwise.
void IgnoreFileSizeSignal();

// IsClosedStream tells whether fd is a standard stream that was closed when the process started.
bool IsClosedStream(int fd);

// IsClosedStreamFile tells whether st is the status of the stand-in for closed standard streams,
// which a name such as /dev/stdout reopens.
bool IsClosedStreamFile(const struct stat& st);

// InheritedDescriptorOf is a descriptor the process was started with that is open for writing
// and stands for the same file as st, or -1. Without GuardProcess, the standard streams are
// looked at alone.
int InheritedDescriptorOf(const struct stat& st);

// DescriptorOfName is the descriptor that /dev/stdin, /dev/stdout, /dev/stderr or /dev/fd/N
// stand for, as the shell takes these names itself, or -1 for any other name.
int DescriptorOfName(const std::string& name);

}  // namespace zelvar::io
