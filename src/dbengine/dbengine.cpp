#include "dbengine/dbengine.hpp"

namespace dbengine {

std::expected<void, Stop> main(int argc, const char* const* argv) noexcept {
  // Memory straight from operator new; never torn down, it lives as long as
  // the process.
  std::pmr::memory_resource& gpa = *std::pmr::new_delete_resource();
  return run(gpa, argc, argv, stdout_);
}

}  // namespace dbengine
