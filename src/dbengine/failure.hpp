#pragma once

// The engine's named failures: running out of memory in the store, and the
// ways a write to standard output can end. Each travels up the stack as a
// plain value; the process start prints its name.

#include <cerrno>
#include <cstdint>
#include <string_view>

namespace dbengine {

enum class Failure : std::uint8_t {
  OutOfMemory,
  DiskQuota,
  FileTooBig,
  InputOutput,
  NoSpaceLeft,
  DeviceBusy,
  InvalidArgument,
  AccessDenied,
  BrokenPipe,
  NotOpenForWriting,
  WouldBlock,
  ConnectionResetByPeer,
  Unexpected,
};

// The failure's name, letter for letter as the error line shows it.
std::string_view name(Failure failure) noexcept;

// The named failure of a failed write(2), from its errno. EINTR never gets
// here: the writer repeats an interrupted call.
constexpr Failure writeFailure(int errnum) noexcept {
  switch (errnum) {
    case EDQUOT: return Failure::DiskQuota;
    case EFBIG: return Failure::FileTooBig;
    case EIO: return Failure::InputOutput;
    case ENOSPC: return Failure::NoSpaceLeft;
    case EBUSY: return Failure::DeviceBusy;
    case EINVAL: return Failure::InvalidArgument;
    case EPERM: return Failure::AccessDenied;
    case EPIPE: return Failure::BrokenPipe;
    case EBADF: return Failure::NotOpenForWriting;
    case EAGAIN: return Failure::WouldBlock;
    case ECONNRESET: return Failure::ConnectionResetByPeer;
    default: return Failure::Unexpected;
  }
}

}  // namespace dbengine
