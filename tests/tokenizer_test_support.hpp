/*
 * Turns tokenizer values into readable text for test output. The stream operator for a token
 * prints its tag through the tag operator, which takes the word from tagName, and then its start
 * and end offsets; shown handles raw source text separately.
 */
#pragma once

// Printing and driving helpers shared by the tokenizer tests.

#include <ostream>
#include <string>
#include <string_view>

#include "tokenizers/vorqTokenizer.hpp"

namespace tokenizers {

inline std::string_view tagName(Token::Tag tag) {
  // Indexed by the tag's numeric value, so the order here must follow the enumerators of
  // Token::Tag.
  static constexpr std::string_view names[] = {
      "eof",
      "invalid",
      "keyword_grab",
      "keyword_update",
      "keyword_delete",
      "keyword_add",
      "keyword_in",
      "keyword_describe",
      "string_literal",
      "number_literal",
      "identifier",
      "equal",
      "bang",
      "pipe",
      "l_paren",
      "r_paren",
      "l_bracket",
      "r_bracket",
      "l_brace",
      "r_brace",
      "semicolon",
      "comma",
      "angle_bracket_left",
      "angle_bracket_right",
      "angle_bracket_left_equal",
      "angle_bracket_right_equal",
      "equal_angle_bracket_right",
      "period",
      "bang_equal",
  };
  const auto i = static_cast<std::size_t>(tag);
  // A value past the table gets a placeholder instead of an out-of-bounds read.
  return i < std::size(names) ? names[i] : "(no such tag)";
}

inline std::ostream& operator<<(std::ostream& out, Token::Tag tag) {
  return out << tagName(tag);
}

inline std::ostream& operator<<(std::ostream& out, const Token& token) {
  return out << token.tag << ' ' << token.loc.start << ".." << token.loc.end;
}

// A text with every byte outside printable ASCII written as \xHH.
inline std::string shown(std::string_view text) {
  std::string out;
  for (const char c : text) {
    // Where char is signed, a byte such as 0xE9 is negative and would give a negative index below;
    // unsigned, it gives hex[14] and hex[9], "\xE9".
    const auto b = static_cast<unsigned char>(c);
    // The backslash is escaped too, as \x5C, so a literal backslash can't be mistaken for the
    // start of an escape.
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      out += c;
    } else {
      static constexpr char hex[] = "0123456789ABCDEF";
      out += "\\x";
      out += hex[b >> 4];
      out += hex[b & 15];
    }
  }
  return out;
}

}  // namespace tokenizers
