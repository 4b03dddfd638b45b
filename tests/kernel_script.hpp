#pragma once

// Scripted results for faked system calls and the named failures of write(2),
// shared by the suites that fake the kernel.

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <deque>
#include <utility>

#include "dbengine/failure.hpp"

namespace testing_kernel {

// The result of a faked call offered `count` bytes: the next scripted value,
// capped at `count` (a negative value is a failure with that errno), or all
// `count` bytes once the script is empty.
inline long nextResult(std::deque<long>& script, std::size_t count) {
  long r = static_cast<long>(count);
  if (!script.empty()) {
    r = script.front();
    script.pop_front();
  }
  return r < 0 ? r : static_cast<long>(std::min(static_cast<std::size_t>(r), count));
}

// Every errno a write can fail with and the named failure it becomes,
// including some with no name of their own, which become `Unexpected`.
inline constexpr std::pair<int, dbengine::Failure> write_failures[] = {
    {EDQUOT, dbengine::Failure::DiskQuota},
    {EFBIG, dbengine::Failure::FileTooBig},
    {EIO, dbengine::Failure::InputOutput},
    {ENOSPC, dbengine::Failure::NoSpaceLeft},
    {EBUSY, dbengine::Failure::DeviceBusy},
    {EINVAL, dbengine::Failure::InvalidArgument},
    {EPERM, dbengine::Failure::AccessDenied},
    {EPIPE, dbengine::Failure::BrokenPipe},
    {EBADF, dbengine::Failure::NotOpenForWriting},
    {EAGAIN, dbengine::Failure::WouldBlock},
    {ECONNRESET, dbengine::Failure::ConnectionResetByPeer},
    {EACCES, dbengine::Failure::Unexpected},
    {EFAULT, dbengine::Failure::Unexpected},
    {EDESTADDRREQ, dbengine::Failure::Unexpected},
    {ENOSYS, dbengine::Failure::Unexpected},
};

}  // namespace testing_kernel
