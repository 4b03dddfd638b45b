#include "tokenizers/vorqTokenizer.hpp"

#include "tokenizers/byteClasses.hpp"

namespace tokenizers {
namespace {

using Tag = Token::Tag;
using State = Tokenizer::State;
using bytes::is;

// The token built so far, ending at `end` (exclusive).
constexpr Token ended(Token token, std::size_t end) noexcept {
  token.loc.end = end;
  return token;
}

}  // namespace

Tokenizer Tokenizer::init(TerminatedText buffer) noexcept {
  const char* const text = buffer.data();
  const bool byte_order_mark = buffer.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
                               static_cast<unsigned char>(text[1]) == 0xBB &&
                               static_cast<unsigned char>(text[2]) == 0xBF;
  return Tokenizer{.buffer = buffer, .index = byte_order_mark ? 3u : 0u};
}

// One state machine over the bytes, one case per state. Each pass reads the
// byte `c` at `index`; `continue` moves on to the next byte. A state that
// stays in itself on a run of bytes walks the run in an inner loop, which is
// the same as continuing byte by byte. "End before" leaves `index` on the
// current byte; "end after" moves past it first.
std::expected<Token, UnknownChar> Tokenizer::next() noexcept {
  const auto* const text = reinterpret_cast<const unsigned char*>(buffer.data());
  State state = State::start;
  Token result{.loc = {.start = index, .end = index}, .tag = Tag::eof};
  for (;; ++index) {
    unsigned char c = text[index];
    switch (state) {
      case State::start:
        // Whitespace before a token is not part of it.
        while (is(c, bytes::whitespace)) c = text[++index];
        result.loc.start = index;
        switch (c) {
          case '\0':
            if (index == buffer.size()) return ended(result, index);  // eof
            state = State::invalid;
            continue;
          case '\'':
            state = State::string_literal;
            result.tag = Tag::string_literal;
            continue;
          case '=': state = State::equal; continue;
          case '!': state = State::bang; continue;
          case '<': state = State::angle_bracket_left; continue;
          case '>': state = State::angle_bracket_right; continue;
          case '|': result.tag = Tag::pipe; return ended(result, ++index);
          case '(': result.tag = Tag::l_paren; return ended(result, ++index);
          case ')': result.tag = Tag::r_paren; return ended(result, ++index);
          case '[': result.tag = Tag::l_bracket; return ended(result, ++index);
          case ']': result.tag = Tag::r_bracket; return ended(result, ++index);
          case ';': result.tag = Tag::semicolon; return ended(result, ++index);
          case ',': result.tag = Tag::comma; return ended(result, ++index);
          case '{': result.tag = Tag::l_brace; return ended(result, ++index);
          case '}': result.tag = Tag::r_brace; return ended(result, ++index);
          case '.': result.tag = Tag::period; return ended(result, ++index);
          default:
            if (is(c, bytes::word_start)) {
              state = State::identifier;
              result.tag = Tag::identifier;
            } else if (is(c, bytes::digit)) {
              state = State::int_;
              result.tag = Tag::number_literal;
            } else {
              state = State::invalid;  // no token begins with this byte
            }
            continue;
        }

      case State::invalid: return std::unexpected(UnknownChar{});

      case State::string_literal:
        while (is(c, bytes::string_plain)) c = text[++index];
        switch (c) {
          case '\'': return ended(result, ++index);
          case '\\': state = State::string_literal_backslash; continue;
          case '\n': result.tag = Tag::invalid; return ended(result, index);
          case '\0':
            if (index == buffer.size()) {
              result.tag = Tag::invalid;  // cut off by the end of the text
              return ended(result, index);
            }
            state = State::invalid;
            continue;
          default: state = State::invalid; continue;  // a control byte
        }

      case State::string_literal_backslash:
        if (c == '\0' || c == '\n') {
          result.tag = Tag::invalid;
          return ended(result, index);
        }
        state = State::string_literal;  // any other byte is taken as it is
        continue;

      case State::identifier: {
        while (is(c, bytes::word)) c = text[++index];
        const std::string_view word(buffer.data() + result.loc.start, index - result.loc.start);
        if (const auto keyword = Token::getKeyword(word)) result.tag = *keyword;
        return ended(result, index);
      }

      case State::equal:
        if (c == '>') {
          result.tag = Tag::equal_angle_bracket_right;
          return ended(result, ++index);
        }
        result.tag = Tag::equal;
        return ended(result, index);
      case State::bang:
        if (c == '=') {
          result.tag = Tag::bang_equal;
          return ended(result, ++index);
        }
        result.tag = Tag::bang;
        return ended(result, index);
      case State::angle_bracket_left:
        if (c == '=') {
          result.tag = Tag::angle_bracket_left_equal;
          return ended(result, ++index);
        }
        result.tag = Tag::angle_bracket_left;
        return ended(result, index);
      case State::angle_bracket_right:
        if (c == '=') {
          result.tag = Tag::angle_bracket_right_equal;
          return ended(result, ++index);
        }
        result.tag = Tag::angle_bracket_right;
        return ended(result, index);

      // The number states only decide where a number literal ends; a step
      // back re-reads a byte in the next state or leaves it for the next call.
      case State::int_:
        while (is(c, bytes::number_body)) c = text[++index];
        if (c == '.') {
          state = State::int_period;
        } else if (is(c, bytes::exponent)) {
          state = State::int_exponent;
        } else {
          return ended(result, index);
        }
        continue;
      case State::int_period:
        if (is(c, bytes::exponent)) {
          state = State::float_exponent;
        } else if (is(c, bytes::number_body)) {
          state = State::float_;
        } else {
          return ended(result, --index);  // the period is not the literal's
        }
        continue;
      case State::int_exponent:
        if (is(c, bytes::sign)) {
          state = State::float_;
        } else {
          --index;  // step back: this byte is read again in `int`
          state = State::int_;
        }
        continue;
      case State::float_:
        while (is(c, bytes::number_body)) c = text[++index];
        if (!is(c, bytes::exponent)) return ended(result, index);
        state = State::float_exponent;
        continue;
      case State::float_exponent:
        if (!is(c, bytes::sign)) --index;  // step back: this byte is read again in `float`
        state = State::float_;
        continue;
    }
  }
}

}  // namespace tokenizers
