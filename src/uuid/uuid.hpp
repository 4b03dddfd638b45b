#pragma once

// Random version-4 identifiers (RFC 4122 layout, byte 0 first).

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "os/syscalls.hpp"

namespace uuid {

struct UUID {
  std::array<std::uint8_t, 16> bytes{};

  // A fresh identifier from the kernel's random source. Never fails: if the
  // source fails the process ends here (see fillRandom).
  static UUID init() noexcept;

  // The same, with the system calls of `Sys`.
  template <class Sys>
  static UUID initWith() noexcept;

  // The identifier that 16 drawn bytes make: version and variant bits set,
  // every other bit as drawn.
  static constexpr UUID fromDrawn(std::array<std::uint8_t, 16> drawn) noexcept {
    UUID uuid{drawn};
    uuid.bytes[6] = static_cast<std::uint8_t>((uuid.bytes[6] & 0x0F) | 0x40);
    uuid.bytes[8] = static_cast<std::uint8_t>((uuid.bytes[8] & 0x3F) | 0x80);
    return uuid;
  }

  friend constexpr bool operator==(const UUID&, const UUID&) = default;
};

// What the process says, and the status it ends with, when the kernel's
// random source fails. There is no weaker source to fall back on.
inline constexpr std::string_view entropy_failure_message =
    "getrandom() failed to provide entropy\n";
inline constexpr int entropy_failure_status = 1;

// Writes entropy_failure_message to standard error and ends the process at
// once with entropy_failure_status. A write that fails is not reported: the
// process ends either way.
template <class Sys>
[[noreturn]] void entropyFailure() noexcept {
  std::size_t written = 0;
  while (written < entropy_failure_message.size()) {
    const long r = Sys::write(2, entropy_failure_message.data() + written,
                              entropy_failure_message.size() - written);
    if (r == -EINTR) continue;
    if (r <= 0) break;
    written += static_cast<std::size_t>(r);
  }
  Sys::exit(entropy_failure_status);
}

// Fills `out` with cryptographically secure bytes straight from the kernel:
// getrandom(2) with flags 0, asked again for whatever a short or interrupted
// call left missing; /dev/urandom on a kernel without getrandom (ENOSYS). Any
// other failure ends the process through entropyFailure; it never returns
// with `out` unfilled.
template <class Sys>
void fillRandom(std::span<std::uint8_t> out) noexcept {
  std::size_t got = 0;
  while (got < out.size()) {
    const long r = Sys::getrandom(out.data() + got, out.size() - got, 0);
    if (r == -EINTR) continue;
    if (r == -ENOSYS) break;
    // A call that delivers nothing for a non-empty request would repeat
    // forever; the kernel never does it, so it counts as a failure.
    if (r <= 0) entropyFailure<Sys>();
    got += static_cast<std::size_t>(r);
  }
  if (got == out.size()) return;

  // No getrandom on this kernel: read the device instead, which must be the
  // character device and not some file put in its place.
  const long fd = Sys::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) entropyFailure<Sys>();
  const int handle = static_cast<int>(fd);
  struct stat st {};
  if (Sys::fstat(handle, &st) < 0 || !S_ISCHR(st.st_mode)) {
    Sys::close(handle);
    entropyFailure<Sys>();
  }
  while (got < out.size()) {
    const long r = Sys::read(handle, out.data() + got, out.size() - got);
    if (r == -EINTR) continue;
    if (r <= 0) {  // a failure, or the device ended early
      Sys::close(handle);
      entropyFailure<Sys>();
    }
    got += static_cast<std::size_t>(r);
  }
  Sys::close(handle);
}

template <class Sys>
UUID UUID::initWith() noexcept {
  std::array<std::uint8_t, 16> drawn{};
  fillRandom<Sys>(drawn);
  return fromDrawn(drawn);
}

}  // namespace uuid
