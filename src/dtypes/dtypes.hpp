#pragma once

// The fixed schema: the record types, the tagged reference the store holds,
// and the schema's constant texts. Records refer to their texts; nothing
// here copies or owns a byte of text.

#include <array>
#include <cassert>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <variant>

#include "uuid/uuid.hpp"

namespace dtypes {

struct User {
  std::string_view name;
  std::string_view email;
  uuid::UUID id;

  // A user with a fresh random id that refers to the caller's texts.
  static User init(std::string_view name, std::string_view email) noexcept;
};

struct Message {
  std::string_view content;
  uuid::UUID id;
};

// One stored record of either kind, held by reference; never null, never a
// copy. The variant's index is the tag.
class Types {
 public:
  enum class Tag : std::uint8_t { User = 0, Message = 1 };

  explicit Types(User& user) noexcept : record_(&user) {}
  explicit Types(Message& message) noexcept : record_(&message) {}

  Tag tag() const noexcept { return static_cast<Tag>(record_.index()); }

  // The reference, read as the kind the tag names.
  User& user() const noexcept {
    assert(tag() == Tag::User);
    return **std::get_if<User*>(&record_);
  }
  Message& message() const noexcept {
    assert(tag() == Tag::Message);
    return **std::get_if<Message*>(&record_);
  }

 private:
  std::variant<User*, Message*> record_;
  static_assert(std::is_same_v<std::variant_alternative_t<0, decltype(record_)>, User*>);
  static_assert(std::is_same_v<std::variant_alternative_t<1, decltype(record_)>, Message*>);
};

static_assert(static_cast<int>(Types::Tag::User) == 0);
static_assert(static_cast<int>(Types::Tag::Message) == 1);

// The record type names, in the order of the tags.
inline constexpr std::array<std::string_view, 2> struct_name_list{"User", "Message"};
static_assert(struct_name_list[static_cast<int>(Types::Tag::User)] == "User");
static_assert(struct_name_list[static_cast<int>(Types::Tag::Message)] == "Message");

inline constexpr std::string_view describe_str =
    "User (\n"
    "  name: str,\n"
    "  email: str,\n"
    ")\n"
    "\n"
    "Message (\n"
    "  content: str,\n"
    ")\n";
static_assert(describe_str.size() == 65);

}  // namespace dtypes
