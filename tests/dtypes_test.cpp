/*
 * Checks that records borrow their text instead of copying it, that ids are drawn afresh, and that
 * the schema strings hold exact bytes. Borrowing is tested by comparing addresses, so the source
 * strings must outlive the records made from them.
 */
#include "dtypes/dtypes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace dtypes {
namespace {

using namespace std::string_view_literals;

// The record refers to the very bytes it was given, whatever they hold.
TEST(User, InitRefersToTheCallersBytes) {
  const std::string high_bytes = "\xC3\x28\xFF\x80";  // above 127, not UTF-8
  // The explicit length 5 keeps the zero byte and the "me" after it; without it the string would
  // end at "na".
  const std::string embedded_zero("na\0me", 5);
  struct Case {
    std::string_view name, email;
  };
  const Case cases[] = {
      {"Quelby"sv, "quelby@example.com"sv},
      {""sv, ""sv},
      {std::string_view(high_bytes), std::string_view(embedded_zero)},
      {std::string_view(embedded_zero), std::string_view(high_bytes)},
  };
  for (const Case& c : cases) {
    const User user = User::init(c.name, c.email);
    // Pointers are compared because a copy holding equal bytes would pass a comparison of text.
    EXPECT_EQ(user.name.data(), c.name.data());
    EXPECT_EQ(user.name.size(), c.name.size());
    EXPECT_EQ(user.email.data(), c.email.data());
    EXPECT_EQ(user.email.size(), c.email.size());
    // The masks keep just the fixed bits: a drawn 0xFF becomes 0x4F in byte 6 and 0xBF in byte 8.
    EXPECT_EQ(user.id.bytes[6] & 0xF0, 0x40);
    EXPECT_EQ(user.id.bytes[8] & 0xC0, 0x80);
  }
}

TEST(User, EachInitDrawsItsOwnId) {
  constexpr std::string_view name = "Quelby", email = "quelby@example.com";
  const User first = User::init(name, email);
  const User second = User::init(name, email);
  EXPECT_EQ(first.name.data(), second.name.data());
  EXPECT_EQ(first.email.data(), second.email.data());
  // Six of the 128 bits are fixed, so two ids match by chance once in 2^122 draws.
  EXPECT_NE(first.id, second.id);
}

TEST(Types, GivesBackTheVeryRecordItWasMadeFrom) {
  User user = User::init("Quelby", "quelby@example.com");
  Message message{"hello", uuid::UUID::init()};

  const Types of_user(user);
  const Types copy = of_user;
  EXPECT_EQ(of_user.tag(), Types::Tag::User);
  EXPECT_EQ(&of_user.user(), &user);
  // Copying a Types must leave it referring to the same record, not to a duplicate.
  EXPECT_EQ(&copy.user(), &user);

  const Types of_message(message);
  EXPECT_EQ(of_message.tag(), Types::Tag::Message);
  EXPECT_EQ(&of_message.message(), &message);
}

TEST(Schema, StructNameList) {
  static_assert(struct_name_list.size() == 2);
  EXPECT_EQ(struct_name_list[0], "User");
  EXPECT_EQ(struct_name_list[0].size(), 4u);
  EXPECT_EQ(struct_name_list[1], "Message");
  EXPECT_EQ(struct_name_list[1].size(), 7u);
}

// The description, line by line: the text before each line feed.
TEST(Schema, DescribeStrByteForByte) {
  const std::vector<std::string_view> lines = {
      "User (", "  name: str,", "  email: str,", ")", "", "Message (", "  content: str,", ")",
  };
  std::string expected;
  for (const std::string_view line : lines) {
    expected += line;
    expected += '\n';
  }
  // 57 characters of text plus 8 line feeds; this guards the expected text itself before it is
  // compared.
  ASSERT_EQ(expected.size(), 65u);
  EXPECT_EQ(describe_str, expected);
}

}  // namespace
}  // namespace dtypes
