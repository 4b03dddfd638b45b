#pragma once

// Runs a built executable as a real process: real argv through execve, real
// descriptors for standard output and standard error, and its exit status.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dbengine::testing {

// What the child finds on handle 1.
enum class Stdout {
  pipe,            // a pipe the test reads
  closed,          // not open at all
  read_only,       // /dev/null opened for reading only
  full,            // /dev/full: every write fails with ENOSPC
  pipe_no_reader,  // a pipe whose reading end is closed before the start
};

struct Outcome {
  std::string out;
  std::string err;
  bool exited = false;
  int status = -1;  // the exit status when `exited`
  int signal = 0;   // the terminating signal otherwise
};

// The directory entry of `tool` on PATH, if there is one.
inline std::optional<std::string> findTool(std::string_view tool) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "/usr/bin:/bin";
  while (!dirs.empty()) {
    const auto colon = dirs.find(':');
    std::string candidate(dirs.substr(0, colon));
    candidate.append("/").append(tool);
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

// Runs `argv` (argv[0] is the program's path; with `empty_argv` the program
// is `program` and gets no arguments at all) and collects everything it
// writes until it ends.
inline Outcome spawn(const std::vector<std::string>& argv, Stdout mode = Stdout::pipe,
                     const char* program = nullptr) {
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const char* path = program ? program : args.front();

  std::array<int, 2> out{-1, -1};
  std::array<int, 2> err{-1, -1};
  if (::pipe2(err.data(), O_CLOEXEC) != 0) std::abort();
  if (mode == Stdout::pipe || mode == Stdout::pipe_no_reader) {
    if (::pipe2(out.data(), O_CLOEXEC) != 0) std::abort();
  }
  if (mode == Stdout::pipe_no_reader) {
    ::close(out[0]);
    out[0] = -1;
  }

  const pid_t pid = ::fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    // Only async-signal-safe calls from here to execve. The broken-pipe
    // signal starts out as it would from a shell, ending the process, so
    // that only the program's own handler keeps it alive.
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &default_action, nullptr);
    ::dup2(err[1], 2);
    switch (mode) {
      case Stdout::pipe:
      case Stdout::pipe_no_reader: ::dup2(out[1], 1); break;
      case Stdout::closed: ::close(1); break;
      case Stdout::read_only: ::dup2(::open("/dev/null", O_RDONLY | O_CLOEXEC), 1); break;
      case Stdout::full: ::dup2(::open("/dev/full", O_WRONLY | O_CLOEXEC), 1); break;
    }
    ::execve(path, program ? &args.back() : args.data(), environ);
    ::_exit(127);
  }

  ::close(err[1]);
  if (out[1] >= 0) ::close(out[1]);
  Outcome outcome;
  std::array<pollfd, 2> fds{pollfd{out[0], POLLIN, 0}, pollfd{err[0], POLLIN, 0}};
  std::array<std::string*, 2> into{&outcome.out, &outcome.err};
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      std::abort();
    }
    for (std::size_t i = 0; i != fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      std::array<char, 4096> chunk;
      const ssize_t got = ::read(fds[i].fd, chunk.data(), chunk.size());
      if (got > 0) {
        into[i]->append(chunk.data(), static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
  }

  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  outcome.exited = WIFEXITED(wstatus);
  outcome.status = outcome.exited ? WEXITSTATUS(wstatus) : -1;
  outcome.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
  return outcome;
}

}  // namespace dbengine::testing
