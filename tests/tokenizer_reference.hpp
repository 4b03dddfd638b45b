/*
 * Returns one token per call by stepping a local state over the bytes from the caller's index,
 * which it moves to the token's end. Nothing else survives between calls, so repeated calls with
 * the same index variable walk the whole text. The small byte predicates define the classes that
 * the word and number states branch on. Token, State and the keyword lookup are borrowed from the
 * tokenizer under test, so agreement between the two lexers does not show that the keyword table
 * is right.
 */
#pragma once

// A second, deliberately plain lexer for checking the real one: one pass per
// byte, a switch on the state, every transition written out as a comparison on
// the byte. Slow and obvious; shares no table with the real one.

#include <cstddef>
#include <expected>
#include <string_view>

#include "tokenizers/vorqTokenizer.hpp"

namespace tokenizers::reference {

constexpr bool letter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
constexpr bool digit(unsigned char c) {
  return c >= '0' && c <= '9';
}
constexpr bool exponentLetter(unsigned char c) {
  return c == 'E' || c == 'P' || c == 'e' || c == 'p';
}
// Leaves out the exponent letters, which need a transition of their own: callers test for them
// separately, before this.
constexpr bool numberBody(unsigned char c) {
  return (letter(c) || digit(c) || c == '_') && !exponentLetter(c);
}
constexpr bool sign(unsigned char c) {
  return c == '+' || c == '-';
}

// The next token of `text` (whose byte at `length` is zero) from `index`.
inline std::expected<Token, UnknownChar> next(const unsigned char* text, std::size_t length,
                                              std::size_t& index) {
  using Tag = Token::Tag;
  using State = Tokenizer::State;
  State state = State::start;
  Token result{{index, index}, Tag::eof};
  // Takes the current byte into the token. The caller must leave the loop afterwards, or the
  // increment at its bottom would skip a byte.
  const auto endAfter = [&](Tag tag) {
    result.tag = tag;
    ++index;
  };
  for (;;) {
    // Reading at `length` is valid because of the zero byte there. Each state that can meet it
    // either leaves or steps back to one that does, so the index never passes `length`.
    const unsigned char c = text[index];
    bool leave = false;
    switch (state) {
      case State::start:
        // A zero byte before `length` is not the end; it falls through to the invalid state like
        // other unknown bytes.
        if (c == 0 && index == length) return Token{{index, index}, Tag::eof};
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
          // Moves the start along, so that leading whitespace stays out of the range.
          result.loc.start = index + 1;
        } else if (c == '\'') {
          state = State::string_literal;
          result.tag = Tag::string_literal;
        } else if (letter(c) || c == '_') {
          state = State::identifier;
          result.tag = Tag::identifier;
        } else if (digit(c)) {
          state = State::int_;
          result.tag = Tag::number_literal;
        } else if (c == '=') {
          state = State::equal;
        } else if (c == '!') {
          state = State::bang;
        } else if (c == '<') {
          state = State::angle_bracket_left;
        } else if (c == '>') {
          state = State::angle_bracket_right;
        } else {
          const std::string_view single = "|()[];,{}.";
          // Parallel to `single`: the semicolon is at position 5 there, and tags[5] is its kind.
          // Both must change together.
          constexpr Tag tags[] = {Tag::pipe,      Tag::l_paren,   Tag::r_paren, Tag::l_bracket,
                                  Tag::r_bracket, Tag::semicolon, Tag::comma,   Tag::l_brace,
                                  Tag::r_brace,   Tag::period};
          const std::size_t at = c == 0 ? single.npos : single.find(static_cast<char>(c));
          if (at == single.npos) {
            state = State::invalid;
          } else {
            endAfter(tags[at]);
            leave = true;
          }
        }
        break;
      // Reached one byte after the offending one, so on failure the index is already past it.
      case State::invalid: return std::unexpected(UnknownChar{});
      case State::string_literal:
        if (c == '\'') {
          endAfter(Tag::string_literal);
          leave = true;
        } else if (c == '\\') {
          state = State::string_literal_backslash;
        } else if (c == '\n' || (c == 0 && index == length)) {
          // The cutting byte is not consumed: a quote, a, b and a line feed give the range 0 to 3,
          // and the next call skips the line feed as whitespace.
          result.tag = Tag::invalid;
          leave = true;
        } else if (c < 0x20 || c == 0x7F) {
          state = State::invalid;
        }
        break;
      case State::string_literal_backslash:
        // Unlike the state above, this one stops at a zero byte even inside the text; other
        // control bytes are accepted after a backslash.
        if (c == 0 || c == '\n') {
          result.tag = Tag::invalid;
          leave = true;
        } else {
          state = State::string_literal;
        }
        break;
      case State::identifier:
        if (!(letter(c) || digit(c) || c == '_')) {
          const std::string_view word(reinterpret_cast<const char*>(text) + result.loc.start,
                                      index - result.loc.start);
          // Looked up only once the word has ended, so GRABX is never split into a keyword and a
          // rest.
          if (const auto keyword = Token::getKeyword(word)) result.tag = *keyword;
          leave = true;
        }
        break;
      case State::equal:
        if (c == '>')
          endAfter(Tag::equal_angle_bracket_right);
        else
          result.tag = Tag::equal;
        leave = true;
        break;
      case State::bang:
        if (c == '=')
          endAfter(Tag::bang_equal);
        else
          result.tag = Tag::bang;
        leave = true;
        break;
      case State::angle_bracket_left:
        if (c == '=')
          endAfter(Tag::angle_bracket_left_equal);
        else
          result.tag = Tag::angle_bracket_left;
        leave = true;
        break;
      case State::angle_bracket_right:
        if (c == '=')
          endAfter(Tag::angle_bracket_right_equal);
        else
          result.tag = Tag::angle_bracket_right;
        leave = true;
        break;
      case State::int_:
        if (c == '.')
          state = State::int_period;
        else if (exponentLetter(c))
          state = State::int_exponent;
        else if (!numberBody(c))
          leave = true;
        break;
      case State::int_period:
        if (exponentLetter(c)) {
          state = State::float_exponent;
        } else if (numberBody(c)) {
          state = State::float_;
        } else {
          // Gives the period back. In "1.+" the index is 2 here and drops to 1, so the number is 0
          // to 1 and the next call returns the period.
          --index;
          leave = true;
        }
        break;
      case State::int_exponent:
        if (sign(c)) {
          // After a sign the literal counts as a float, so a later period ends it: "1e-5.5" stops
          // at 4.
          state = State::float_;
        } else {
          // Cancels the increment below, so int_ judges the same byte again. In "1e.5" the period
          // is therefore still accepted and the literal covers all four bytes.
          --index;
          state = State::int_;
        }
        break;
      case State::float_:
        if (exponentLetter(c))
          state = State::float_exponent;
        else if (!numberBody(c))
          leave = true;
        break;
      case State::float_exponent:
        // Same re-reading, but in float_, where a period ends the literal.
        if (!sign(c)) --index;
        state = State::float_;
        break;
    }
    if (leave) break;
    ++index;
  }
  result.loc.end = index;
  return result;
}

}  // namespace tokenizers::reference
