#pragma once

// The query lexer: cuts a query text, in place, into typed tokens with their
// byte ranges. Nothing here allocates or copies a byte of the text.

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "tokenizers/byteClasses.hpp"

namespace tokenizers {

struct Token {
  struct Loc {
    std::size_t start;
    std::size_t end;  // exclusive

    friend constexpr bool operator==(const Loc&, const Loc&) = default;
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

  friend constexpr bool operator==(const Token&, const Token&) = default;

  struct Keyword {
    std::string_view key;
    Tag tag;
  };

  // The keyword table: entries ordered by key length, shortest first, so that
  // a lookup only visits the keys of the word's own length.
  struct KeywordTable {
    std::array<Keyword, 6> entries;
    std::size_t shortest_length;
    std::size_t longest_length;
    // For each word length L from 0 to the longest, the position of the first
    // entry whose key is at least L bytes long.
    std::array<std::uint8_t, 13> index_by_length;
  };

  static constexpr KeywordTable keywords{
      .entries = {{
          {"IN", Tag::keyword_in},
          {"ADD", Tag::keyword_add},
          {"GRAB", Tag::keyword_grab},
          {"UPDATE", Tag::keyword_update},
          {"DELETE", Tag::keyword_delete},
          {"__DESCRIBE__", Tag::keyword_describe},
      }},
      .shortest_length = 2,
      .longest_length = 12,
      .index_by_length = {0, 0, 0, 1, 2, 3, 3, 5, 5, 5, 5, 5, 5},
  };

  // The keyword kind of a whole word, or nothing when the word is no keyword.
  // Exact and case-sensitive.
  static constexpr std::optional<Tag> getKeyword(std::string_view bytes) noexcept {
    const std::size_t n = bytes.size();
    if (n < keywords.shortest_length || n > keywords.longest_length) return std::nullopt;
    // Keys of one length lie together, so the first longer key ends the search.
    std::size_t p = keywords.index_by_length[n];
    do {
      const Keyword& entry = keywords.entries[p];
      if (entry.key.size() != n) return std::nullopt;
      std::size_t i = 0;
      while (i != n && entry.key[i] == bytes[i]) ++i;
      if (i == n) return entry.tag;
    } while (++p != keywords.entries.size());
    return std::nullopt;
  }
};

// The table is held in order of key length, and its bounds and index agree
// with its entries.
static_assert([] {
  const auto& table = Token::keywords;
  for (std::size_t p = 1; p != table.entries.size(); ++p)
    if (table.entries[p - 1].key.size() > table.entries[p].key.size()) return false;
  return table.shortest_length == table.entries.front().key.size() &&
         table.longest_length == table.entries.back().key.size() &&
         table.index_by_length.size() == table.longest_length + 1 &&
         table.index_by_length.back() < table.entries.size();
}());
static_assert([] {
  const auto& table = Token::keywords;
  for (std::size_t length = 0; length != table.index_by_length.size(); ++length) {
    std::size_t first = 0;
    while (table.entries[first].key.size() < length) ++first;
    if (table.index_by_length[length] != first) return false;
  }
  return true;
}());
// Keys are distinct words of capitals and underscores, and each keyword kind
// has exactly one of them.
static_assert([] {
  const auto& table = Token::keywords;
  for (const auto& entry : table.entries) {
    for (const char c : entry.key)
      if (!((c >= 'A' && c <= 'Z') || c == '_')) return false;
    std::size_t same_key = 0;
    std::size_t same_tag = 0;
    for (const auto& other : table.entries) {
      same_key += other.key == entry.key;
      same_tag += other.tag == entry.tag;
    }
    if (same_key != 1 || same_tag != 1) return false;
    if (entry.tag < Token::Tag::keyword_grab || entry.tag > Token::Tag::keyword_describe)
      return false;
  }
  return true;
}());
static_assert(Token::getKeyword("DELETE") == Token::Tag::keyword_delete);
static_assert(!Token::getKeyword("GRABS").has_value());

// The lexer's one failure: a byte that no token may begin with or hold.
struct UnknownChar {
  static constexpr std::string_view message = "Unknow char!!!";
};

// A text followed in memory by a zero byte, which the tokenizer reads as the
// text's end. The only way to hand a text to the tokenizer.
class TerminatedText {
 public:
  // `data[size]` must be readable and zero.
  constexpr TerminatedText(const char* data, std::size_t size) noexcept : data_(data), size_(size) {
    assert(data != nullptr && data[size] == '\0');
  }
  // A string literal, embedded zero bytes included. Only a constant array is
  // taken, so a buffer whose contents could change is no literal.
  template <std::size_t N>
  consteval TerminatedText(const char (&literal)[N]) noexcept : data_(literal), size_(N - 1) {
    if (literal[N - 1] != '\0') notTerminated();
  }
  // A C string such as a process argument: its length is counted once.
  static constexpr TerminatedText fromCString(const char* text) noexcept {
    assert(text != nullptr);
    return TerminatedText(text, std::char_traits<char>::length(text));
  }

  constexpr const char* data() const noexcept { return data_; }
  constexpr std::size_t size() const noexcept { return size_; }

 private:
  // Not constexpr: reaching it while building the program is the error.
  static void notTerminated() {}

  const char* data_;
  std::size_t size_;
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

  // Skips a leading UTF-8 byte-order mark; token offsets still count it.
  static Tokenizer init(TerminatedText buffer) noexcept;
  // The next token, or the failure. After a token, `index` is its end; after
  // `eof` every call returns `eof` again.
  std::expected<Token, UnknownChar> next() noexcept;
};

namespace detail {
// The token built so far, ending at `end` (exclusive).
constexpr Token ended(Token token, std::size_t end) noexcept {
  token.loc.end = end;
  return token;
}
}  // namespace detail

// One state machine over the bytes, one case per state. Each pass reads the
// byte `c` at `index`; `continue` moves on to the next byte. A state that
// stays in itself on a run of bytes walks the run in an inner loop, which is
// the same as continuing byte by byte. A token ended at `index` leaves the
// current byte for the next call; one ended at `++index` takes it. Defined
// here, inline, so that a caller's loop over the tokens holds the whole machine.
inline std::expected<Token, UnknownChar> Tokenizer::next() noexcept {
  using Tag = Token::Tag;
  using bytes::is;
  using detail::ended;
  const auto* const text = reinterpret_cast<const unsigned char*>(buffer.data());
  State state = State::start;
  Token result{.loc = {.start = index, .end = index}, .tag = Tag::eof};
  for (;; ++index) {
    unsigned char c = text[index];
    switch (state) {
      case State::start:
        c = text[index = bytes::skip(text, index, bytes::whitespace)];
        result.loc.start = index;  // whitespace before a token is not part of it
        switch (bytes::leads[c]) {
          case bytes::Lead::zero:
            if (index == buffer.size()) return ended(result, index);  // eof
            state = State::invalid;
            continue;
          case bytes::Lead::quote:
            state = State::string_literal;
            result.tag = Tag::string_literal;
            continue;
          case bytes::Lead::word_start:
            state = State::identifier;
            result.tag = Tag::identifier;
            continue;
          case bytes::Lead::digit:
            state = State::int_;
            result.tag = Tag::number_literal;
            continue;
          case bytes::Lead::equal: state = State::equal; continue;
          case bytes::Lead::bang: state = State::bang; continue;
          case bytes::Lead::angle_bracket_left: state = State::angle_bracket_left; continue;
          case bytes::Lead::angle_bracket_right: state = State::angle_bracket_right; continue;
          case bytes::Lead::pipe: result.tag = Tag::pipe; return ended(result, ++index);
          case bytes::Lead::l_paren: result.tag = Tag::l_paren; return ended(result, ++index);
          case bytes::Lead::r_paren: result.tag = Tag::r_paren; return ended(result, ++index);
          case bytes::Lead::l_bracket: result.tag = Tag::l_bracket; return ended(result, ++index);
          case bytes::Lead::r_bracket: result.tag = Tag::r_bracket; return ended(result, ++index);
          case bytes::Lead::semicolon: result.tag = Tag::semicolon; return ended(result, ++index);
          case bytes::Lead::comma: result.tag = Tag::comma; return ended(result, ++index);
          case bytes::Lead::l_brace: result.tag = Tag::l_brace; return ended(result, ++index);
          case bytes::Lead::r_brace: result.tag = Tag::r_brace; return ended(result, ++index);
          case bytes::Lead::period: result.tag = Tag::period; return ended(result, ++index);
          case bytes::Lead::unknown: state = State::invalid; continue;
        }
        std::unreachable();

      case State::invalid: return std::unexpected(UnknownChar{});

      case State::string_literal:
        c = text[index = bytes::skip(text, index, bytes::string_plain)];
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
        index = bytes::skip(text, index, bytes::word);
        const std::string_view word(buffer.data() + result.loc.start, index - result.loc.start);
        result.tag = Token::getKeyword(word).value_or(Tag::identifier);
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
        c = text[index = bytes::skip(text, index, bytes::number_body)];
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
        c = text[index = bytes::skip(text, index, bytes::number_body)];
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
