#pragma once

// The classes of bytes that the lexer's states test, as one 256-entry table
// of bit sets, so that each test is a load and a mask. Bytes from 0x80 up
// belong to no class but `string_plain`.

#include <array>
#include <cstddef>
#include <cstdint>

namespace tokenizers::bytes {

enum Class : std::uint8_t {
  word = 1 << 0,          // ASCII letter, digit or underscore: continues a word or a number
  word_start = 1 << 1,    // ASCII letter or underscore: begins an identifier
  digit = 1 << 2,         // "0" to "9": begins a number
  exponent = 1 << 3,      // "E", "P", "e", "p": marks a number's exponent
  number_body = 1 << 4,   // a word byte that is no exponent letter
  sign = 1 << 5,          // "+", "-"
  whitespace = 1 << 6,    // space, tab, line feed, carriage return, between tokens
  string_plain = 1 << 7,  // taken into a string literal as it stands
};

inline constexpr std::array<std::uint8_t, 256> classes = [] {
  std::array<std::uint8_t, 256> table{};
  const auto add = [&](std::size_t from, std::size_t to, std::uint8_t bits) {
    for (std::size_t c = from; c <= to; ++c) table[c] |= bits;
  };
  add('A', 'Z', word | word_start | number_body);
  add('a', 'z', word | word_start | number_body);
  add('_', '_', word | word_start | number_body);
  add('0', '9', word | digit | number_body);
  for (const char c : {'E', 'P', 'e', 'p'}) {
    const auto i = static_cast<unsigned char>(c);
    table[i] = static_cast<std::uint8_t>((table[i] | exponent) & ~number_body);
  }
  add('+', '+', sign);
  add('-', '-', sign);
  for (const char c : {' ', '\t', '\n', '\r'}) table[static_cast<unsigned char>(c)] |= whitespace;
  add(0x20, 0x7E, string_plain);
  add(0x80, 0xFF, string_plain);
  table['\''] &= static_cast<std::uint8_t>(~string_plain);
  table['\\'] &= static_cast<std::uint8_t>(~string_plain);
  return table;
}();

constexpr bool is(unsigned char c, Class cls) noexcept {
  return (classes[c] & cls) != 0;
}

// The offset of the first byte at or after `at` that is not of class `cls`.
constexpr std::size_t skip(const unsigned char* text, std::size_t at, Class cls) noexcept {
  while (is(text[at], cls)) ++at;
  return at;
}

constexpr std::size_t count(Class cls) noexcept {
  std::size_t n = 0;
  for (std::size_t c = 0; c != classes.size(); ++c) n += (classes[c] & cls) != 0;
  return n;
}

static_assert(count(word) == 63 && count(word_start) == 53 && count(digit) == 10);
static_assert(count(exponent) == 4 && count(number_body) == 59 && count(sign) == 2);
static_assert(count(whitespace) == 4);
// Printable ASCII but the quote and the backslash, and every byte from 0x80 up.
static_assert(count(string_plain) == 95 - 2 + 128);
static_assert(!is(0, string_plain) && !is('\n', string_plain) && !is(0x7F, string_plain));
static_assert(is(0x80, string_plain) && !is(0x80, word) && !is(0xFF, word));

// What a byte begins when a token starts on it, so that the lexer's `start`
// state is one switch. Whitespace begins nothing; it is skipped beforehand.
enum class Lead : std::uint8_t {
  unknown,  // no token begins with it: every byte that `leads` does not set
  zero,     // the end of the text, or a zero byte inside it
  quote,
  word_start,
  digit,
  equal,
  bang,
  angle_bracket_left,
  angle_bracket_right,
  pipe,
  l_paren,
  r_paren,
  l_bracket,
  r_bracket,
  semicolon,
  comma,
  l_brace,
  r_brace,
  period,
};

inline constexpr std::array<Lead, 256> leads = [] {
  std::array<Lead, 256> table{};
  for (std::size_t c = 0; c != table.size(); ++c) {
    if (classes[c] & word_start)
      table[c] = Lead::word_start;
    else if (classes[c] & digit)
      table[c] = Lead::digit;
  }
  table[0] = Lead::zero;
  table['\''] = Lead::quote;
  table['='] = Lead::equal;
  table['!'] = Lead::bang;
  table['<'] = Lead::angle_bracket_left;
  table['>'] = Lead::angle_bracket_right;
  table['|'] = Lead::pipe;
  table['('] = Lead::l_paren;
  table[')'] = Lead::r_paren;
  table['['] = Lead::l_bracket;
  table[']'] = Lead::r_bracket;
  table[';'] = Lead::semicolon;
  table[','] = Lead::comma;
  table['{'] = Lead::l_brace;
  table['}'] = Lead::r_brace;
  table['.'] = Lead::period;
  return table;
}();

constexpr std::size_t count(Lead lead) noexcept {
  std::size_t n = 0;
  for (const Lead l : leads) n += l == lead;
  return n;
}

static_assert(count(Lead::unknown) == 173 + count(whitespace) && count(Lead::zero) == 1);
static_assert(count(Lead::word_start) == 53 && count(Lead::digit) == 10);
static_assert(count(Lead::quote) == 1 && count(Lead::period) == 1);

}  // namespace tokenizers::bytes
