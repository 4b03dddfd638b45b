#include "dbengine/storage.hpp"

#include <cstdlib>
#include <new>
#include <utility>

namespace dbengine {
namespace {

// A look-up that holds by construction. A miss is a programming error, never
// a failure to report: it stops the process at once, in every build.
void assertHolds(bool holds) noexcept {
  if (!holds) std::abort();
}

}  // namespace

std::expected<void, Failure> Storage::put(std::string_view name, TypesList&& list) noexcept {
  // A single insertion either completes or leaves the map as it was.
  try {
    lists_.emplace(name, std::move(list));
  } catch (const std::bad_alloc&) {
    return std::unexpected(Failure::OutOfMemory);
  }
  return {};
}

TypesList* Storage::get(std::string_view name) noexcept {
  const auto entry = lists_.find(name);
  return entry == lists_.end() ? nullptr : &entry->second;
}

std::expected<void, Failure> Storage::registerSchema() noexcept {
  for (const std::string_view struct_name : dtypes::struct_name_list) {
    // An empty list over the store's allocator takes no memory.
    auto registered = put(struct_name, TypesList(lists_.get_allocator().resource()));
    if (!registered) return registered;
  }
  return {};
}

std::expected<void, Failure> Storage::storeSample(dtypes::User& quelby) noexcept {
  TypesList* users = get("User");
  assertHolds(users != nullptr);  // registration put "User" in the store
  // A failed append leaves the list as it was.
  try {
    users->push_back(dtypes::Types(quelby));
  } catch (const std::bad_alloc&) {
    return std::unexpected(Failure::OutOfMemory);
  }
  return {};
}

const dtypes::User& Storage::sample() noexcept {
  const TypesList* users = get("User");
  assertHolds(users != nullptr);  // registration put "User" in the store
  assertHolds(!users->empty());   // the check appended the sample first
  const dtypes::Types& stored = users->front();
  assertHolds(stored.tag() == dtypes::Types::Tag::User);  // and tagged it User
  return stored.user();
}

}  // namespace dbengine
