#pragma once

// The store: one growable list of stored records per record type name of the
// schema, every byte of it taken from the allocator the store is given.

#include <expected>
#include <memory_resource>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dbengine/failure.hpp"
#include "dbengine/messages.hpp"
#include "dbengine/stdout.hpp"
#include "dtypes/dtypes.hpp"

namespace dbengine {

// A name's records, in the order they were appended. The records themselves
// belong to whoever made them; the list holds references only.
using TypesList = std::pmr::vector<dtypes::Types>;

// The sample record's texts, constants of the program.
inline constexpr std::string_view sample_name = "Quelby";
inline constexpr std::string_view sample_email = "quelby@example.com";

class Storage {
 public:
  // The empty store over `allocator`; takes no memory.
  static Storage init(std::pmr::memory_resource& allocator) noexcept { return Storage(allocator); }

  // Gives every list's storage and the map's table back to the allocator. The
  // store is neither copied nor moved, so this runs exactly once, when its
  // owner's scope ends.
  ~Storage() = default;
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;

  // Adds an entry under `name` that owns `list`. `name` is kept as it is, not
  // copied, so its bytes must outlive the store. On running out of memory the
  // store is unchanged.
  std::expected<void, Failure> put(std::string_view name, TypesList&& list) noexcept;

  // The list registered under exactly these bytes, in place; null when no
  // entry has them. Takes no memory.
  TypesList* get(std::string_view name) noexcept;

  // Registers an empty list of its own for each name of the schema, in order.
  // On running out of memory the names before the failing one stay.
  std::expected<void, Failure> registerSchema() noexcept;

  // Makes the sample record in `quelby`, stores a reference to it under
  // "User", reads it back and, when the record read back is that very record,
  // writes the confirmation line through `out`.
  template <class Sys>
  std::expected<void, Failure> startupCheck(dtypes::User& quelby, Writer<Sys> out) noexcept;

 private:
  explicit Storage(std::pmr::memory_resource& allocator) noexcept : lists_(&allocator) {}

  // Appends the reference to `quelby` to the list under "User"; on running
  // out of memory the list stays empty.
  std::expected<void, Failure> storeSample(dtypes::User& quelby) noexcept;
  // The record at position 0 of the list under "User".
  const dtypes::User& sample() noexcept;

  std::pmr::unordered_map<std::string_view, TypesList> lists_;
};

template <class Sys>
std::expected<void, Failure> Storage::startupCheck(dtypes::User& quelby, Writer<Sys> out) noexcept {
  quelby = dtypes::User::init(sample_name, sample_email);
  if (auto stored = storeSample(quelby); !stored) return stored;
  const dtypes::User& quelby_get = sample();
  // Identity, not equal contents: the very record that was stored.
  if (&quelby_get != &quelby) return {};
  return out.print(messages::confirmation);
}

}  // namespace dbengine
