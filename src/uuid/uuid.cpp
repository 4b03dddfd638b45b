/*
 * Draws identifiers by instantiating the initWith template with os::Linux.
 */
#include "uuid/uuid.hpp"

namespace uuid {

UUID UUID::init() noexcept {
  return initWith<os::Linux>();
}

}  // namespace uuid
