/*
 * Builds a user by aggregate initialization, so the values follow the members' order.
 */
#include "dtypes/dtypes.hpp"

namespace dtypes {

User User::init(std::string_view name, std::string_view email) noexcept {
  return User{name, email, uuid::UUID::init()};
}

}  // namespace dtypes
