#pragma once

// In-process doubles for the engine's tests: a memory resource that counts
// what it hands out and can run out on a chosen allocation, and a system
// policy whose writes on handle 1 land in a string.

#include <cerrno>
#include <cstddef>
#include <memory_resource>
#include <new>
#include <string>

namespace dbengine::testing {

class TestResource : public std::pmr::memory_resource {
 public:
  // Allocation number `fail_at` (counting from 1) runs out; 0 never does.
  explicit TestResource(std::size_t fail_at = 0) noexcept : fail_at_(fail_at) {}

  std::size_t allocations() const noexcept { return allocations_; }
  std::size_t outstanding() const noexcept { return outstanding_; }

 private:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override {
    if (++allocations_ == fail_at_) throw std::bad_alloc();
    void* block = std::pmr::new_delete_resource()->allocate(bytes, alignment);
    ++outstanding_;
    return block;
  }
  void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override {
    --outstanding_;
    std::pmr::new_delete_resource()->deallocate(block, bytes, alignment);
  }
  bool do_is_equal(const memory_resource& other) const noexcept override { return this == &other; }

  std::size_t fail_at_;
  std::size_t allocations_ = 0;
  std::size_t outstanding_ = 0;
};

// Standard output as a string. Write call number `fail_call` (from 1) fails
// with `fail_errno`; 0 never fails.
struct CaptureSys {
  static inline std::string written;
  static inline std::size_t calls = 0;
  static inline std::size_t fail_call = 0;
  static inline int fail_errno = 0;

  static void reset(std::size_t fail_at = 0, int errnum = 0) {
    written.clear();
    calls = 0;
    fail_call = fail_at;
    fail_errno = errnum;
  }

  static long write(int fd, const void* buf, std::size_t count) noexcept {
    ++calls;
    if (fd != 1) return -EBADF;
    if (calls == fail_call) return -fail_errno;
    written.append(static_cast<const char*>(buf), count);
    return static_cast<long>(count);
  }
};

}  // namespace dbengine::testing
