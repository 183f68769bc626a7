#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct RunResult {
  std::string out;  // everything written to standard output
  std::string err;  // everything written to standard error
  int status = -1;  // exit status, or 128 + signal number
};

struct RunOptions {
  std::string cwd = "";         // folder to run in; empty: the current one
  std::string stdoutPath = "";  // when set, standard output goes to this file (say /dev/full)
  bool closeStdout = false;     // start with standard output closed
  // When set, the program runs as this user and group, with no supplementary groups (the test
  // must be root to ask for it).
  uid_t uid = static_cast<uid_t>(-1);
  gid_t gid = static_cast<gid_t>(-1);
  // When set, the program and everything it started is killed (SIGKILL) once it has run this
  // long, so that a program blocked for good fails its test instead of hanging it.
  int timeoutSeconds = 0;
};

// Running is a program started by StartProgram: it runs beside the test until Finish. One that
// is never finished is killed and reaped when the Running goes.
class Running {
 public:
  Running(pid_t pid, int out, int err, const RunOptions& options);
  Running(Running&& other) noexcept;
  Running& operator=(Running&&) = delete;
  ~Running();

  pid_t pid() const { return pid_; }
  // Finish waits for the program (within its time limit) and gives its output and status.
  RunResult Finish();

 private:
  pid_t pid_;
  int out_, err_;
  int timeoutSeconds_;
  bool ownGroup_;
};

// StartProgram starts program with args (without the program name), capturing its standard
// output and standard error, and returns at once.
Running StartProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options = {});

// ForAnyUser is a copy of program that every user may run, made once per process: the build tree
// may lie in a folder that only its owner can enter.
std::string ForAnyUser(const std::string& program);

// RunProgram starts program with args (without the program name) and waits for it, capturing its
// standard output and standard error.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options = {});

// Succeeds runs program with args, as RunProgram does, and tells whether it exited with 0.
inline bool Succeeds(const std::string& program, const std::vector<std::string>& args) {
  return RunProgram(program, args).status == 0;
}

// UserIds are the user and group numbers of a user.
struct UserIds {
  uid_t uid = 0;
  gid_t gid = 0;
};

// EnsureUser gives the numbers of the system user name, made (without a home or a shell) when
// missing, or nothing when it cannot be made (the test must be root to make one).
std::optional<UserIds> EnsureUser(const std::string& name);

// Who runs a command or owns a file: root, the user the tests switch to (zelvartest), or another
// user (zelvarother).
enum class Who { Root, User, Other };

// Users are the numbers of each Who.
using Users = std::map<Who, UserIds>;

// EnsureUsers gives the numbers of root, zelvartest and zelvarother, the two made when missing,
// or nothing when they cannot be made.
std::optional<Users> EnsureUsers();

// As is how to run a program as who, one of users, in the folder cwd, killed once it has run
// seconds.
RunOptions As(const Users& users, Who who, const std::string& cwd, int seconds);

// IsRunning tells whether process pid is still at work (started and neither ended nor a zombie).
bool IsRunning(pid_t pid);

// WaitForFileIn waits, up to seconds, until process pid holds open a file in folder, or the
// folder itself, other than the file named except; it tells whether it did.
bool WaitForFileIn(pid_t pid, const std::string& folder, const std::string& except, int seconds);

// WaitForReadOf waits, up to seconds, until a thread of process pid, or of a process in the
// process group pid leads, waits in read(2) of file (a FIFO, say: it has taken all there was);
// it tells whether one did.
bool WaitForReadOf(pid_t pid, const std::string& file, int seconds);

}  // namespace testing_support
