#pragma once

// The descriptors a process was started with: the standard streams, closed ones among them, and
// any others its caller handed down (`exec 7>log`), which output names may lead to.

#include <sys/stat.h>

#include <string>
#include <system_error>

namespace zelvar::io {

// GuardProcess prepares a batch process: from then on the descriptors the process was started
// with are told from its own (by their close-on-exec mark, looked at only when a name needs it),
// it fills a closed standard stream with a stand-in so that a file opened later never takes its
// number (reading or writing the stand-in, by its number or by any name that leads to it, fails
// with EBADF, as the closed stream would), and ignores SIGXFSZ so that a file-size limit fails a
// write with EFBIG, which is reported, instead of killing the process. Call it first, once.
// Every descriptor the batch mode opens itself must be opened close-on-exec (O_CLOEXEC,
// MFD_CLOEXEC): one without the mark would be taken for one it was started with.
void GuardProcess();

// IgnoreFileSizeSignal is GuardProcess's SIGXFSZ part, for processes that write files otherwise.
void IgnoreFileSizeSignal();

// IsClosedStream tells whether fd is a standard stream that was closed when the process started.
bool IsClosedStream(int fd);

// IsClosedStreamFile tells whether st is the status of the stand-in for closed standard streams,
// which a name such as /dev/stdout reopens.
bool IsClosedStreamFile(const struct stat& st);

// DescriptorOfLink is, for name, a name that the kernel led through a descriptor link
// (/dev/stdout, /dev/fd/N, /proc/*/fd/N, a link to one of them) to the file st, the descriptor
// the process was started with that the name stands for, to be written through, in fd: the one
// the name spells (/dev/stdout, //dev/fd/3, /proc/self/fd/3) or else one open for writing on the
// same file. fd is -1 when the name is to be opened as the kernel opens it: the descriptor is
// open for reading only, or the link leads to no descriptor (/proc/self/cwd/NAME). A descriptor
// the process was not started with (one of its own) is "No such file or directory", as it is to
// the shell that started it. Without GuardProcess, the standard streams are looked at alone.
std::error_code DescriptorOfLink(const std::string& name, const struct stat& st, int& fd);

// SpellsDescriptor tells whether name is spelled as a descriptor link is (/dev/stdin,
// /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N, /proc/PID/fd/N,
// with any number of slashes between the parts): what tells such a name where the kernel cannot.
bool SpellsDescriptor(const std::string& name);

}  // namespace zelvar::io
