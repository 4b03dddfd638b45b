#pragma once

// The query lexer: cuts a query text, in place, into typed tokens with their
// byte ranges. Nothing here allocates or copies a byte of the text.

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

namespace tokenizers {

struct Token {
  struct Loc {
    std::size_t start;
    std::size_t end;  // exclusive
  };

  // `keyword__describe__` would hold a double underscore, which C++ reserves,
  // so that kind is spelled `keyword_describe`.
  enum class Tag : std::uint8_t {
    eof = 0,
    invalid = 1,
    keyword_grab = 2,
    keyword_update = 3,
    keyword_delete = 4,
    keyword_add = 5,
    keyword_in = 6,
    keyword_describe = 7,
    string_literal = 8,
    number_literal = 9,
    identifier = 10,
    equal = 11,
    bang = 12,
    pipe = 13,
    l_paren = 14,
    r_paren = 15,
    l_bracket = 16,
    r_bracket = 17,
    l_brace = 18,
    r_brace = 19,
    semicolon = 20,
    comma = 21,
    angle_bracket_left = 22,
    angle_bracket_right = 23,
    angle_bracket_left_equal = 24,
    angle_bracket_right_equal = 25,
    equal_angle_bracket_right = 26,
    period = 27,
    bang_equal = 28,
  };

  Loc loc;
  Tag tag;

  // (The keyword table `keywords` and `getKeyword` are declared here; see
  // the implementation brief.)
  static std::optional<Tag> getKeyword(std::string_view bytes) noexcept;
};

// The lexer's one failure: a byte that no token may begin with or hold.
struct UnknownChar {
  static constexpr std::string_view message = "Unknow char!!!";
};

// A text followed in memory by a zero byte, which the tokenizer reads as the
// text's end. The only way to hand a text to the tokenizer.
class TerminatedText {
 public:
  // `data[size]` must be readable and zero.
  TerminatedText(const char* data, std::size_t size) noexcept;
  // A string literal, embedded zero bytes included.
  template <std::size_t N>
  TerminatedText(const char (&literal)[N]) noexcept : TerminatedText(literal, N - 1) {}
  // A C string such as a process argument: its length is counted once.
  static TerminatedText fromCString(const char* text) noexcept;

  const char* data() const noexcept;
  std::size_t size() const noexcept;
};

struct Tokenizer {
  // `int` and `float` are C++ keywords, so those two states carry a trailing
  // underscore.
  enum class State : std::uint8_t {
    start = 0,
    invalid = 1,
    string_literal = 2,
    identifier = 3,
    equal = 4,
    bang = 5,
    angle_bracket_left = 6,
    angle_bracket_right = 7,
    string_literal_backslash = 8,
    int_exponent = 9,
    int_period = 10,
    float_ = 11,
    float_exponent = 12,
    int_ = 13,
  };

  TerminatedText buffer;
  std::size_t index;

  static Tokenizer init(TerminatedText buffer) noexcept;
  std::expected<Token, UnknownChar> next() noexcept;
};

}  // namespace tokenizers
