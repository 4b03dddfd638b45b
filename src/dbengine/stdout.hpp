#pragma once

// The engine's only way to standard output: an unbuffered writer over
// handle 1. Each message is handed to the kernel when it is printed, in one
// write(2) as a rule, so nothing is lost if the run fails later. The process
// start writes its reports through the same kind of writer, over handle 2.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string_view>
#include <type_traits>

#include "dbengine/failure.hpp"
#include "os/syscalls.hpp"

namespace dbengine {

// A format checked when the program is built. Two shapes exist: a text with
// no placeholder at all, and "{s}", which stands for one text argument.
template <class... Args>
class Format {
 public:
  template <std::size_t N>
  consteval Format(const char (&text)[N]) : Format(std::string_view(text, N - 1)) {}
  consteval Format(std::string_view text) : text_(text) {
    const bool placeholder_free = text_.find_first_of("{}") == std::string_view::npos;
    if constexpr (sizeof...(Args) == 0) {
      if (!placeholder_free) unsupportedFormat();
    } else {
      static_assert(sizeof...(Args) == 1, "a format takes at most one argument");
      static_assert((std::is_convertible_v<Args, std::string_view> && ...), "\"{s}\" takes a text");
      if (text_ != "{s}") unsupportedFormat();
    }
  }
  constexpr std::string_view text() const noexcept { return text_; }

 private:
  // Not constexpr: reaching it while building the program is the error.
  static void unsupportedFormat() {}
  std::string_view text_;
};

template <class Sys = os::Linux>
struct Writer {
  std::int32_t handle;

  // Writes every byte of `text`, continuing after short writes and repeating
  // interrupted calls; ends at the first other failure with its name. Bytes
  // accepted before a failure stay written. A call that accepts nothing is
  // simply made again: the kernel does not do that for a non-empty request.
  std::expected<void, Failure> writeAll(std::string_view text) const noexcept {
    std::size_t written = 0;
    while (written != text.size()) {
      const long r = Sys::write(handle, text.data() + written, text.size() - written);
      if (r == -EINTR) continue;
      if (r < 0) return std::unexpected(writeFailure(static_cast<int>(-r)));
      written += static_cast<std::size_t>(r);
    }
    return {};
  }

  std::expected<void, Failure> print(Format<> format) const noexcept {
    return writeAll(format.text());
  }
  // "{s}" with no width: the argument's bytes go out unchanged and uncounted.
  std::expected<void, Failure> print(Format<std::string_view>,
                                     std::string_view text) const noexcept {
    return writeAll(text);
  }
};

// `stdout` is a macro of the C library, so the module's writer is `stdout_`.
inline constexpr Writer<> stdout_{1};

}  // namespace dbengine
