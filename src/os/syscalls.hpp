#pragma once

// The one seam between the program and the kernel. Code that touches the
// operating system is a template over a `Sys` policy with these static
// members; production code uses `os::Linux`, whose members are direct calls
// that inline away, and tests pass a policy of their own to make any call
// fail, return short or be interrupted.
//
// Every member follows the kernel's own convention: a non-negative result on
// success, the negated errno on failure. Nothing here touches `errno` for the
// caller.

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace os {

struct Linux {
  static long write(int fd, const void* buf, std::size_t count) noexcept {
    return result(::write(fd, buf, count));
  }
  static long read(int fd, void* buf, std::size_t count) noexcept {
    return result(::read(fd, buf, count));
  }
  static long getrandom(void* buf, std::size_t count, unsigned flags) noexcept {
    return result(::getrandom(buf, count, flags));
  }
  static long open(const char* path, int flags) noexcept { return result(::open(path, flags)); }
  static long fstat(int fd, struct stat* st) noexcept { return result(::fstat(fd, st)); }
  static long close(int fd) noexcept { return result(::close(fd)); }
  static long sigaction(int signum, const struct ::sigaction* action,
                        struct ::sigaction* old) noexcept {
    return result(::sigaction(signum, action, old));
  }
  [[noreturn]] static void exit(int status) noexcept { ::_exit(status); }

 private:
  static long result(long r) noexcept { return r < 0 ? -errno : r; }
};

}  // namespace os
