#pragma once

// Tokenizes one whole text and checks, call by call, what must hold for every
// text: used by the property test and by the fuzzer.

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <string_view>

#include "tokenizer_reference.hpp"
#include "tokenizers/vorqTokenizer.hpp"

namespace tokenizers::invariants {

struct Outcome {
  const char* violation = nullptr;  // the first invariant broken, if any
  std::size_t tokens = 0;           // tokens returned before `eof` or the failure
  bool failed = false;              // the text ended in the failure
};

constexpr bool whitespace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Whether a token that begins at `at` may end the call in the failure: it
// begins with a byte that no token begins with, or it is a string literal that
// meets a control byte before its end.
inline bool mayFailAt(const unsigned char* text, std::size_t length, std::size_t at) {
  const unsigned char c = text[at];
  if (c == 0) return at != length;
  if (c != '\'') {
    return !(reference::letter(c) || reference::digit(c) || c == '_' ||
             std::string_view("=!<>|()[];,{}.").find(static_cast<char>(c)) !=
                 std::string_view::npos);
  }
  for (std::size_t i = at + 1;; ++i) {
    const unsigned char b = text[i];
    if (b == '\'' || b == '\n' || (b == 0 && i == length)) return false;
    if (b == '\\') {
      if (text[i + 1] == 0 || text[i + 1] == '\n') return false;
      ++i;
      continue;
    }
    if (b < 0x20 || b == 0x7F) return true;
  }
}

// The token's bytes agree with its kind.
inline bool bytesFitTag(std::string_view bytes, Token::Tag tag) {
  using Tag = Token::Tag;
  if (bytes.empty()) return tag == Tag::eof;
  const auto first = static_cast<unsigned char>(bytes.front());
  switch (tag) {
    case Tag::eof: return bytes.empty();
    case Tag::invalid: return first == '\'';
    case Tag::string_literal: return bytes.size() >= 2 && first == '\'' && bytes.back() == '\'';
    case Tag::number_literal: return reference::digit(first);
    case Tag::identifier:
      return (reference::letter(first) || first == '_') && !Token::getKeyword(bytes);
    case Tag::keyword_grab: return bytes == "GRAB";
    case Tag::keyword_update: return bytes == "UPDATE";
    case Tag::keyword_delete: return bytes == "DELETE";
    case Tag::keyword_add: return bytes == "ADD";
    case Tag::keyword_in: return bytes == "IN";
    case Tag::keyword_describe: return bytes == "__DESCRIBE__";
    case Tag::equal: return bytes == "=";
    case Tag::bang: return bytes == "!";
    case Tag::pipe: return bytes == "|";
    case Tag::l_paren: return bytes == "(";
    case Tag::r_paren: return bytes == ")";
    case Tag::l_bracket: return bytes == "[";
    case Tag::r_bracket: return bytes == "]";
    case Tag::l_brace: return bytes == "{";
    case Tag::r_brace: return bytes == "}";
    case Tag::semicolon: return bytes == ";";
    case Tag::comma: return bytes == ",";
    case Tag::angle_bracket_left: return bytes == "<";
    case Tag::angle_bracket_right: return bytes == ">";
    case Tag::angle_bracket_left_equal: return bytes == "<=";
    case Tag::angle_bracket_right_equal: return bytes == ">=";
    case Tag::equal_angle_bracket_right: return bytes == "=>";
    case Tag::period: return bytes == ".";
    case Tag::bang_equal: return bytes == "!=";
  }
  return false;
}

// Calls `next` until `eof` or the failure, checking each call; `seen`, when
// given, counts the tokens of each kind.
inline Outcome check(TerminatedText text, std::array<std::size_t, 29>* seen = nullptr) {
  Outcome outcome;
  const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t length = text.size();
  Tokenizer tokenizer = Tokenizer::init(text);
  std::size_t reference_index = tokenizer.index;
  std::size_t previous_end = tokenizer.index;
  const auto broken = [&](const char* what) {
    outcome.violation = what;
    return outcome;
  };
  if (previous_end != 0 && previous_end != 3) return broken("init starts at 0 or past the mark");
  for (;;) {
    const auto got = tokenizer.next();
    const auto wanted = reference::next(bytes, length, reference_index);
    std::size_t start = previous_end;
    while (start < length && whitespace(bytes[start])) ++start;
    if (!got) {
      if (wanted) return broken("fails where the plain lexer returns a token");
      if (got.error().message != "Unknow char!!!") return broken("failure message");
      if (!mayFailAt(bytes, length, start)) return broken("fails where no failure can arise");
      outcome.failed = true;
      return outcome;
    }
    const Token token = *got;
    if (!wanted || !(*wanted == token)) return broken("differs from the plain lexer");
    if (seen) ++(*seen)[static_cast<std::size_t>(token.tag)];
    if (token.loc.start > token.loc.end || token.loc.end > length)
      return broken("range is reversed or leaves the text");
    if (token.loc.start < previous_end) return broken("range overlaps the previous token");
    if (token.loc.start != start) return broken("bytes before the token are not all whitespace");
    if (tokenizer.index != token.loc.end) return broken("index is not the token's end");
    if ((token.tag == Token::Tag::eof) != (token.loc.start == token.loc.end))
      return broken("a token other than eof is empty, or eof is not");
    if (token.tag != Token::Tag::eof && mayFailAt(bytes, length, start))
      return broken("a token where the call must fail");
    const std::string_view covered(text.data() + token.loc.start, token.loc.end - token.loc.start);
    if (!bytesFitTag(covered, token.tag)) return broken("the token's bytes do not fit its kind");
    if (token.tag == Token::Tag::eof) {
      if (token.loc.start != length) return broken("eof is not at the text's end");
      for (int again = 0; again != 2; ++again) {
        const auto repeated = tokenizer.next();
        if (!repeated || !(*repeated == token)) return broken("eof does not repeat");
      }
      return outcome;
    }
    ++outcome.tokens;
    previous_end = token.loc.end;
  }
}

// `check` on a copy of `text` in a buffer of exactly its size and its zero
// byte, so that a read past the end is caught.
inline Outcome checkExact(std::string_view text, std::array<std::size_t, 29>* seen = nullptr) {
  const auto exact = std::make_unique<char[]>(text.size() + 1);
  std::copy(text.begin(), text.end(), exact.get());
  return check({exact.get(), text.size()}, seen);
}

}  // namespace tokenizers::invariants
