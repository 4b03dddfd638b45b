#pragma once

// An iterator over the process's arguments, in place, as the kernel laid
// them out: argv[0] to argv[argc - 1], each ending in its zero byte.

#include <cassert>
#include <cstddef>
#include <memory_resource>
#include <optional>

#include "tokenizers/vorqTokenizer.hpp"

namespace dbengine {

class ArgIterator {
 public:
  // Positioned at the first argument, the program's own name when there is
  // one. Copies nothing and takes no memory from `allocator`.
  static ArgIterator init(std::pmr::memory_resource& allocator, int argc,
                          const char* const* argv) noexcept {
    static_cast<void>(allocator);
    assert(argc >= 0 && (argc == 0 || argv != nullptr));
    return ArgIterator(static_cast<std::size_t>(argc), argv);
  }

  // The argument at the position, moving on by one; absent once all have
  // been given. argv is never read at or past argc.
  std::optional<tokenizers::TerminatedText> next() noexcept {
    if (index_ == argc_) return std::nullopt;
    return tokenizers::TerminatedText::fromCString(argv_[index_++]);
  }

 private:
  ArgIterator(std::size_t argc, const char* const* argv) noexcept : argc_(argc), argv_(argv) {}

  std::size_t argc_;
  const char* const* argv_;
  std::size_t index_ = 0;
};

}  // namespace dbengine
