#include "dbengine/dbengine.hpp"

#include <array>
#include <cstddef>
#include <memory_resource>

namespace dbengine {

std::expected<void, Stop> main(int argc, const char* const* argv) noexcept {
  // A process too tight for a heap cannot throw std::bad_alloc either: the
  // exception needs memory too, and the runtime aborts. So the first block lies
  // in this frame, and must cover all that a run allocates: the store's table,
  // its entries and the sample's list, some 250 bytes.
  std::array<std::byte, 1024> first_block;
  std::pmr::monotonic_buffer_resource gpa(first_block.data(), first_block.size(),
                                          std::pmr::new_delete_resource());
  return run(gpa, argc, argv, stdout_);
}

}  // namespace dbengine
