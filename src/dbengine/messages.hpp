#pragma once

// Every text the engine writes on standard output but the schema
// description, which lives with the schema in dtypes.

#include <string_view>

namespace dbengine::messages {

inline constexpr std::string_view confirmation = "quelby == quelby_get\n\n";
inline constexpr std::string_view greeting = "Hello from engine\n";
inline constexpr std::string_view not_implemented = "Not yet implemented.\n";
inline constexpr std::string_view keyword_hint =
    "Query need to start with a keyword, including: GRAB ADD UPDATE DELETE\n";

// No message holds a tab, a carriage return or a byte above 127.
constexpr bool plain(std::string_view text) noexcept {
  for (const char c : text) {
    if (c == '\t' || c == '\r' || static_cast<unsigned char>(c) > 127) return false;
  }
  return true;
}

static_assert(confirmation.size() == 22);
static_assert(greeting.size() == 18);
static_assert(not_implemented.size() == 21);
static_assert(keyword_hint.size() == 70);
static_assert(plain(confirmation) && plain(greeting) && plain(not_implemented) &&
              plain(keyword_hint));

}  // namespace dbengine::messages
