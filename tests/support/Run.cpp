/*
 * Runs programs as child processes for tests and looks into /proc to tell what a running one is
 * doing. StartProgram forks and wires up the child, and the Running it returns owns the process
 * and the read ends of its two pipes until Finish drains them and reaps it, or the destructor
 * kills it. The WaitFor functions poll between start and Finish, so that a test can act while the
 * program holds or reads a certain file. The rest finds or creates test accounts and prepares
 * options and a program copy for running under them.
 */
#include "Run.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "TempDir.h"

namespace testing_support {

Running StartProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options) {
  int outPipe[2], errPipe[2];
  // Close-on-exec covers the pipes' own descriptors; the copies that dup2 puts at 1 and 2 don't
  // inherit the flag and stay open in the program.
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) std::abort();
  pid_t pid = fork();
  if (pid == 0) {
    // A program with a time limit leads its own process group, so that the whole group can be
    // killed when the time is up.
    if (options.timeoutSeconds > 0) setpgid(0, 0);
    if (options.uid != static_cast<uid_t>(-1)) {
      // The user id goes last: once it is given up, the process may no longer change its groups.
      // Exit codes 125, 126 and 127 tell a failed switch, chdir and exec apart in the result's
      // status.
      if (setgroups(0, nullptr) != 0 || setgid(options.gid) != 0 || setuid(options.uid) != 0)
        _exit(125);
    }
    // This comes after the switch of user, so the folder must be one that the new user may enter.
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, 0);
    if (options.closeStdout) {
      close(1);
    } else if (!options.stdoutPath.empty()) {
      int fd = open(options.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 1);
    } else {
      dup2(outPipe[1], 1);
    }
    dup2(errPipe[1], 2);
    for (int fd = 3; fd < 64; ++fd) close(fd);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // The parent must drop its write ends, or the pipes would never report end of file and Finish
  // would wait for ever.
  close(outPipe[1]);
  close(errPipe[1]);
  return Running(pid, outPipe[0], errPipe[0], options);
}

Running::Running(pid_t pid, int out, int err, const RunOptions& options)
    : pid_(pid),
      out_(out),
      err_(err),
      timeoutSeconds_(options.timeoutSeconds),
      ownGroup_(options.timeoutSeconds > 0) {}

Running::Running(Running&& other) noexcept
    : pid_(other.pid_),
      out_(other.out_),
      err_(other.err_),
      timeoutSeconds_(other.timeoutSeconds_),
      ownGroup_(other.ownGroup_) {
  // With these at -1 the moved-from object's destructor neither kills the process nor closes the
  // pipes.
  other.pid_ = -1;
  other.out_ = other.err_ = -1;
}

Running::~Running() {
  if (pid_ > 0) {
    // A negative pid addresses the whole process group, which exists only if the child made one
    // for its time limit.
    kill(ownGroup_ ? -pid_ : pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
  if (err_ >= 0) close(err_);
}

RunResult Running::Finish() {
  using Clock = std::chrono::steady_clock;
  // The time limit counts from this call, not from the start of the program.
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeoutSeconds_);
  bool killed = false;
  RunResult result;
  // Both pipes are watched together: reading one to its end first could block a program that has
  // filled the other.
  pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  while (open > 0) {
    // -1 waits without limit: there is no time limit, or the group has been killed and only the
    // ends of the pipes are awaited.
    int wait = -1;
    if (timeoutSeconds_ > 0 && !killed) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) {
        kill(-pid_, SIGKILL);
        killed = true;
      } else {
        wait = static_cast<int>(left.count());
      }
    }
    if (poll(fds, 2, wait) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        // poll skips a negative descriptor, so the other pipe can go on alone.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  out_ = err_ = -1;
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  // A program ended by a signal reports 128 plus its number, so one killed at the time limit
  // (SIGKILL, 9) gives 137.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options) {
  return StartProgram(program, args, options).Finish();
}

bool IsRunning(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The state follows the command name, which is in parentheses and may hold anything.
  std::size_t close = line.rfind(')');
  // A zombie (Z) keeps its /proc entry until it is reaped, so a child that has ended but awaits
  // Finish counts as not running.
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z' &&
         line[close + 2] != 'X';
}

// Looks only at the descriptors of pid itself, not of its children, and gives up early once the
// process ends.
bool WaitForFileIn(pid_t pid, const std::string& folder, const std::string& except, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  while (std::chrono::steady_clock::now() < deadline && IsRunning(pid)) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
      std::error_code ignored;
      const std::string file = std::filesystem::read_symlink(entry.path(), ignored).string();
      if (file == except) continue;
      // The added slash keeps a folder "/tmp/a" from matching "/tmp/ab/x".
      if (file == folder || file.starts_with(folder + "/")) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

namespace {

// InGroupOf tells whether process, a folder of /proc, is pid or in the process group pid leads.
bool InGroupOf(const std::filesystem::path& process, pid_t pid) {
  std::ifstream stat(process / "stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // The state, the parent and the group follow the command name, in parentheses.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return false;
  std::istringstream rest(line.substr(close + 1));
  char state = 0;
  pid_t parent = 0, group = 0;
  // From "5 (sh) S 1 5" this reads state S, parent 1 and group 5. The name is compared too because
  // a program started without a time limit leads no group of its own.
  return (rest >> state >> parent >> group) &&
         (group == pid || process.filename() == std::to_string(pid));
}

// ReadsFrom tells whether a thread of process, a folder of /proc, waits in read(2) of file.
bool ReadsFrom(const std::filesystem::path& process, const std::filesystem::path& file) {
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(process / "task", error)) {
    // The call's number, then its first argument, the descriptor, in hexadecimal.
    std::ifstream call(task.path() / "syscall");
    std::string number, fd;
    // A thread that is not blocked shows the single word "running", so the second extraction fails
    // and it is skipped.
    if (!(call >> number >> fd) || number != std::to_string(SYS_read)) continue;
    std::error_code ignored;
    const std::filesystem::path link = std::filesystem::read_symlink(
        process / "fd" / std::to_string(std::stoul(fd, nullptr, 16)), ignored);
    if (link == file) return true;
  }
  return false;
}

}  // namespace

bool WaitForReadOf(pid_t pid, const std::string& file, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::error_code error;
  // The links in /proc hold resolved paths, so the wanted one is resolved too; a file that doesn't
  // exist ends the wait at once with false.
  const std::filesystem::path wanted = std::filesystem::canonical(file, error);
  while (!error && std::chrono::steady_clock::now() < deadline && IsRunning(pid)) {
    std::error_code ignored;
    for (const auto& process : std::filesystem::directory_iterator("/proc", ignored)) {
      const std::string name = process.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      if (InGroupOf(process.path(), pid) && ReadsFrom(process.path(), wanted)) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

std::optional<UserIds> EnsureUser(const std::string& name) {
  if (const passwd* pw = ::getpwnam(name.c_str()))
    return UserIds{.uid = pw->pw_uid, .gid = pw->pw_gid};
  // The outcome of useradd is not looked at; the second lookup decides whether the account exists.
  RunProgram("/usr/sbin/useradd", {"--system", "--user-group", "--no-create-home", "--shell",
                                   "/usr/sbin/nologin", name});
  if (const passwd* pw = ::getpwnam(name.c_str()))
    return UserIds{.uid = pw->pw_uid, .gid = pw->pw_gid};
  return std::nullopt;
}

std::optional<Users> EnsureUsers() {
  const auto user = EnsureUser("zelvartest");
  const auto other = EnsureUser("zelvarother");
  if (!user || !other) return std::nullopt;
  return Users{{Who::Root, UserIds{.uid = 0, .gid = 0}}, {Who::User, *user}, {Who::Other, *other}};
}

RunOptions As(const Users& users, Who who, const std::string& cwd, int seconds) {
  RunOptions options{.cwd = cwd};
  options.timeoutSeconds = seconds;
  // For Root the ids stay at their defaults and no switch of user is asked for.
  if (who != Who::Root) {
    options.uid = users.at(who).uid;
    options.gid = users.at(who).gid;
  }
  return options;
}

std::string ForAnyUser(const std::string& program) {
  // Static, so the folder and its copies outlast the call and later calls reuse them; a copy is
  // found by the program's file name alone.
  static TempDir folder;
  const std::string copy = folder.Path(std::filesystem::path(program).filename().string());
  if (!std::filesystem::exists(copy)) {
    ::chmod(folder.path().c_str(), 0755);
    std::filesystem::copy_file(program, copy);
    ::chmod(copy.c_str(), 0755);
  }
  return copy;
}

}  // namespace testing_support
