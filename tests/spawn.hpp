#pragma once

// Runs a built executable as a real process: real argv through execve, real
// descriptors for standard output and standard error, and its exit status.
// A child that has not finished within its bound is killed, together with
// everything it started, and the running test fails saying so.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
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

struct Options {
  Stdout mode = Stdout::pipe;
  // With a program, argv is passed as given and this is what runs; with none,
  // argv[0] is the program's path. An empty argv gives no arguments at all.
  const char* program = nullptr;
  // How long the child may take, from fork to exit. A run of the executable
  // takes milliseconds; the bound only has to stop a fault that never ends.
  std::chrono::milliseconds bound = std::chrono::seconds(5);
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

// Runs `argv` and collects everything it writes until it ends or its bound
// passes.
inline Outcome spawn(const std::vector<std::string>& argv, const Options& options = {}) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + options.bound;
  const Stdout mode = options.mode;
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const char* path = options.program ? options.program : args.front();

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
    // Only async-signal-safe calls from here to execve. A process group of
    // its own lets the bound end the child and whatever it starts (strace's
    // tracee, say) at once. The broken-pipe signal starts out as it would
    // from a shell, ending the process, so that only the program's own
    // handler keeps it alive.
    ::setpgid(0, 0);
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
    ::execve(path, options.program ? &args.back() : args.data(), environ);
    ::_exit(127);
  }
  // Set from both sides, so the group exists whichever runs first.
  ::setpgid(pid, pid);
  // A descriptor that becomes readable when the child exits, so that one
  // poll waits for its output and its end under one deadline. (glibc's
  // <sys/pidfd.h> declares pidfd_open without C linkage, hence the syscall.)
  const int exit_fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (exit_fd < 0) std::abort();

  ::close(err[1]);
  if (out[1] >= 0) ::close(out[1]);
  Outcome outcome;
  // Both pipes until their end, and the child's exit.
  std::array<pollfd, 3> fds{pollfd{out[0], POLLIN, 0}, pollfd{err[0], POLLIN, 0},
                            pollfd{exit_fd, POLLIN, 0}};
  std::array<std::string*, 2> into{&outcome.out, &outcome.err};
  // A fault that writes without end must not fill the test's memory: past
  // this, output is read and dropped.
  constexpr std::size_t kept = std::size_t{1} << 20;
  while (fds[0].fd >= 0 || fds[1].fd >= 0 || fds[2].fd >= 0) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    const int ready = left > 0 ? ::poll(fds.data(), fds.size(), static_cast<int>(left)) : 0;
    if (ready < 0) {
      if (errno == EINTR) continue;
      std::abort();
    }
    if (ready == 0) break;
    for (std::size_t i = 0; i != into.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      std::array<char, 4096> chunk;
      const ssize_t got = ::read(fds[i].fd, chunk.data(), chunk.size());
      if (got > 0) {
        if (into[i]->size() < kept) into[i]->append(chunk.data(), static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
    if (fds[2].revents != 0) fds[2].fd = -1;  // exited; reaped below
  }
  const bool finished = fds[0].fd < 0 && fds[1].fd < 0 && fds[2].fd < 0;
  if (!finished) {
    ::kill(-pid, SIGKILL);
    for (const auto& fd : fds)
      if (fd.fd >= 0 && fd.fd != exit_fd) ::close(fd.fd);
    std::string command;
    for (const auto& arg : argv) command.append(command.empty() ? "" : " ").append(arg);
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    ADD_FAILURE() << (test ? std::string(test->test_suite_name()) + "." + test->name() : "")
                  << ": the child `" << command << "` did not finish within "
                  << options.bound.count() << " ms and was killed";
  }
  ::close(exit_fd);

  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  outcome.exited = WIFEXITED(wstatus);
  outcome.status = outcome.exited ? WEXITSTATUS(wstatus) : -1;
  outcome.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
  return outcome;
}

}  // namespace dbengine::testing
