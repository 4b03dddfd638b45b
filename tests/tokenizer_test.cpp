/*
 * Pins the tokenizer down with tables worked by hand, which pair a text with the kind and byte
 * range that successive calls of `next` must return. expectCases feeds a table to expectSteps,
 * which runs each text through a fresh tokenizer and stops at the first mismatch or expected
 * failure. Further tests loop over all 256 byte values: alone, inside a string literal, after a
 * backslash and after prefixes of numbers. The number loop has too many texts for written ranges
 * and is judged by invariants::checkExact, which compares with the plain lexer.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tokenizer_invariants.hpp"
#include "tokenizer_test_support.hpp"
#include "tokenizers/vorqTokenizer.hpp"

namespace tokenizers {
namespace {

using Tag = Token::Tag;
using Steps = std::vector<std::optional<Token>>;  // an empty entry: that call fails

// Belongs at the end of a list of steps, since expectSteps returns after the first expected
// failure and would not look at later entries.
const std::optional<Token> fails = std::nullopt;

// Ranges are half open: `end` is the offset just past the last byte, so GRAB at the start of a
// text is 0 to 4.
Token tok(Tag tag, std::size_t start, std::size_t end) {
  return {{start, end}, tag};
}

// The tokens of the number literal tests.
Token num(std::size_t start, std::size_t end) {
  return tok(Tag::number_literal, start, end);
}
// The empty range at the end of the text, so the argument equals the text's length in bytes, with
// a byte-order mark counted.
Token eof(std::size_t at) {
  return tok(Tag::eof, at, at);
}
Token period(std::size_t at) {
  return tok(Tag::period, at, at + 1);
}

struct Case {
  // Refers to the caller's bytes without copying them, so they must outlive the case. String
  // literals do.
  TerminatedText text;
  Steps steps;
};

// Calls `next` once per step. A trailing `eof` is then asked for twice more,
// since it must repeat with the same range.
void expectSteps(TerminatedText text, const Steps& steps) {
  SCOPED_TRACE("text \"" + shown({text.data(), text.size()}) + "\"");
  Tokenizer tokenizer = Tokenizer::init(text);
  Steps wanted = steps;
  // Looks at the tag only if the last entry holds a token. The two steps for "GRAB" become four
  // calls, while a list that ends in a failure gets no extra ones.
  if (!wanted.empty() && wanted.back() && wanted.back()->tag == Tag::eof) {
    wanted.push_back(wanted.back());
    wanted.push_back(wanted.back());
  }
  for (std::size_t call = 0; call != wanted.size(); ++call) {
    SCOPED_TRACE("call " + std::to_string(call + 1));
    const auto got = tokenizer.next();
    if (!wanted[call]) {
      // The streamed operand is evaluated only when the assertion fails, and then `got` does hold
      // a token to print.
      ASSERT_FALSE(got.has_value()) << "got " << *got;
      // Compared letter for letter, unusual spelling included; the invariants check expects the
      // same text.
      EXPECT_EQ(got.error().message, "Unknow char!!!");
      return;
    }
    // Fatal, because the next lines dereference `got`.
    ASSERT_TRUE(got.has_value()) << "failed; wanted " << *wanted[call];
    EXPECT_EQ(*got, *wanted[call]);
    // The next call starts from the index, so it must stand exactly at the token's end for no byte
    // to be skipped or read twice.
    EXPECT_EQ(tokenizer.index, got->loc.end);
  }
}

void expectCases(const std::vector<Case>& cases) {
  // A fatal assertion inside expectSteps leaves only that function, so the remaining cases still
  // run.
  for (const auto& c : cases) expectSteps(c.text, c.steps);
}

TEST(Keywords, LookupFindsExactlyTheSixKeys) {
  // The last two entries have the length of ADD. One holds a byte above 0x7F, and the other is a
  // view of IN plus a zero byte, which must not be cut at the zero and taken for IN.
  const std::vector<std::pair<std::string_view, std::optional<Tag>>> cases = {
      {"IN", Tag::keyword_in},
      {"ADD", Tag::keyword_add},
      {"GRAB", Tag::keyword_grab},
      {"UPDATE", Tag::keyword_update},
      {"DELETE", Tag::keyword_delete},
      {"__DESCRIBE__", Tag::keyword_describe},
      // Too short, too long, or of a length no key has.
      {"", std::nullopt},
      {"I", std::nullopt},
      {"A", std::nullopt},
      {"_", std::nullopt},
      {"__DESCRIBE___", std::nullopt},
      {"__DESCRIBE__X", std::nullopt},
      {"GRABS", std::nullopt},
      {"DESCRIBE", std::nullopt},
      {"_DESCRIBE_", std::nullopt},
      {"__DESCRIBE_", std::nullopt},
      // Case variants.
      {"grab", std::nullopt},
      {"Grab", std::nullopt},
      {"gRAB", std::nullopt},
      {"in", std::nullopt},
      {"Add", std::nullopt},
      {"update", std::nullopt},
      {"Delete", std::nullopt},
      {"__describe__", std::nullopt},
      // A key with more before or after it.
      {"GRABX", std::nullopt},
      {"INSERT", std::nullopt},
      {"ADDS", std::nullopt},
      {"UPDATED", std::nullopt},
      {"DELETE_", std::nullopt},
      {"IN1", std::nullopt},
      {"XGRAB", std::nullopt},
      {"_IN", std::nullopt},
      // The length of a key, but no key.
      {"UPDATF", std::nullopt},
      {"DELETF", std::nullopt},
      {"REMOVE", std::nullopt},
      {"__DESCRIBEX_", std::nullopt},
      {"__DESCRIBE_X", std::nullopt},
      {"GRAC", std::nullopt},
      {"AD\x80", std::nullopt},
      {std::string_view("IN\0", 3), std::nullopt},
  };
  for (const auto& [word, tag] : cases) {
    EXPECT_EQ(Token::getKeyword(word), tag) << '"' << shown(word) << '"';
  }
}

TEST(Keywords, NearMissesAreOneIdentifierInAQuery) {
  for (const TerminatedText text :
       {TerminatedText("GRABX"), TerminatedText("INSERT"), TerminatedText("ADDS"),
        TerminatedText("UPDATED"), TerminatedText("DELETE_"), TerminatedText("IN1"),
        TerminatedText("XGRAB"), TerminatedText("_IN"), TerminatedText("grab"),
        TerminatedText("Delete"), TerminatedText("__DESCRIBE___"), TerminatedText("__DESCRIBE_"),
        TerminatedText("UPDATF")}) {
    // One identifier must span the whole text: "GRABX" is 0 to 5, not the keyword followed by an
    // X.
    expectSteps(text,
                {tok(Tag::identifier, 0, text.size()), tok(Tag::eof, text.size(), text.size())});
  }
}

TEST(TerminatedText, KeepsTheTextInPlace) {
  // A named array gives one address to compare with; two equal string literals need not share
  // theirs.
  static constexpr char query[] = "GRAB x";
  const TerminatedText literal(query);
  EXPECT_EQ(literal.data(), query);
  EXPECT_EQ(literal.size(), 6u);
  const TerminatedText counted = TerminatedText::fromCString(query);
  EXPECT_EQ(counted.data(), query);
  EXPECT_EQ(counted.size(), 6u);
  // A literal keeps its embedded zero bytes; a C string ends at the first.
  EXPECT_EQ(TerminatedText("a\0b").size(), 3u);
  EXPECT_EQ(TerminatedText::fromCString("a\0b").size(), 1u);
}

// The DeathTest suffix makes googletest run this suite ahead of the ordinary ones.
TEST(TerminatedTextDeathTest, RefusesATextWithoutItsZeroByte) {
#ifdef NDEBUG
  // With NDEBUG defined, assert expands to nothing, so there would be no death to observe.
  GTEST_SKIP() << "the terminator is asserted in debug builds only";
#else
  // The length passed below is 4, and the byte at that offset is an X instead of a zero. The fifth
  // element keeps the read of that offset inside the array.
  static const char unterminated[] = {'G', 'R', 'A', 'B', 'X'};
  // The statement runs in a child process, so its abort does not end the test program.
  EXPECT_DEATH(TerminatedText(unterminated, 4), "");
#endif
}

// Each near miss drops the last byte of the mark or changes one of its three. The index must then
// stay at 0, with no partial skip.
TEST(Tokenizer, InitSkipsOnlyAWholeByteOrderMark) {
  EXPECT_EQ(Tokenizer::init("\xEF\xBB\xBFGRAB").index, 3u);
  EXPECT_EQ(Tokenizer::init("\xEF\xBB\xBF").index, 3u);
  EXPECT_EQ(Tokenizer::init("\xEF\xBB").index, 0u);
  EXPECT_EQ(Tokenizer::init("\xEE\xBB\xBF").index, 0u);
  EXPECT_EQ(Tokenizer::init("\xEF\xBA\xBF").index, 0u);
  EXPECT_EQ(Tokenizer::init("\xEF\xBB\xBE").index, 0u);
  EXPECT_EQ(Tokenizer::init("").index, 0u);
  EXPECT_EQ(Tokenizer::init("GRAB").index, 0u);
}

TEST(Tokenizer, WordsKeywordsAndRanges) {
  // In "  GRAB users" two blanks put the keyword at 2 to 6, and one more puts the name at 7 to 12.
  // The literal with 12 after the mark is split in two because a hex escape swallows all hex
  // digits that follow it; the G of GRAB is not one, so that literal needs no split.
  expectCases({
      {"", {tok(Tag::eof, 0, 0)}},
      {"   ", {tok(Tag::eof, 3, 3)}},
      {" \t\r\n", {tok(Tag::eof, 4, 4)}},
      {"GRAB", {tok(Tag::keyword_grab, 0, 4), tok(Tag::eof, 4, 4)}},
      {"  GRAB users",
       {tok(Tag::keyword_grab, 2, 6), tok(Tag::identifier, 7, 12), tok(Tag::eof, 12, 12)}},
      {"GRAB x", {tok(Tag::keyword_grab, 0, 4), tok(Tag::identifier, 5, 6), tok(Tag::eof, 6, 6)}},
      {"ADD(", {tok(Tag::keyword_add, 0, 3), tok(Tag::l_paren, 3, 4), tok(Tag::eof, 4, 4)}},
      {"UPDATE;DELETE",
       {tok(Tag::keyword_update, 0, 6), tok(Tag::semicolon, 6, 7), tok(Tag::keyword_delete, 7, 13),
        tok(Tag::eof, 13, 13)}},
      {"IN in", {tok(Tag::keyword_in, 0, 2), tok(Tag::identifier, 3, 5), tok(Tag::eof, 5, 5)}},
      {"__DESCRIBE__\n", {tok(Tag::keyword_describe, 0, 12), tok(Tag::eof, 13, 13)}},
      {"a1_b2 x", {tok(Tag::identifier, 0, 5), tok(Tag::identifier, 6, 7), tok(Tag::eof, 7, 7)}},
      {"_", {tok(Tag::identifier, 0, 1), tok(Tag::eof, 1, 1)}},
      {"1 A", {tok(Tag::number_literal, 0, 1), tok(Tag::identifier, 2, 3), tok(Tag::eof, 3, 3)}},
      // The byte-order mark is skipped, but offsets count it.
      {"\xEF\xBB\xBF", {tok(Tag::eof, 3, 3)}},
      {"\xEF\xBB\xBFGRAB", {tok(Tag::keyword_grab, 3, 7), tok(Tag::eof, 7, 7)}},
      {"\xEF\xBB\xBF"
       "12",
       {tok(Tag::number_literal, 3, 5), tok(Tag::eof, 5, 5)}},
      {"\xEF\xBB", {fails}},
      {"GRAB\xEF\xBB\xBF", {tok(Tag::keyword_grab, 0, 4), fails}},
  });
}

TEST(Tokenizer, OperatorsAndPunctuation) {
  // The longest operator wins, so ">==>" splits into 0 to 2 and 2 to 4, while "=<" is no operator
  // and gives two tokens. A blank breaks a pair, as in "= >". In the last case the zero byte lies
  // inside the two-byte text, so the second call fails instead of returning eof.
  expectCases({
      {"|()[];,{}.",
       {tok(Tag::pipe, 0, 1), tok(Tag::l_paren, 1, 2), tok(Tag::r_paren, 2, 3),
        tok(Tag::l_bracket, 3, 4), tok(Tag::r_bracket, 4, 5), tok(Tag::semicolon, 5, 6),
        tok(Tag::comma, 6, 7), tok(Tag::l_brace, 7, 8), tok(Tag::r_brace, 8, 9),
        tok(Tag::period, 9, 10), tok(Tag::eof, 10, 10)}},
      {"=>", {tok(Tag::equal_angle_bracket_right, 0, 2), tok(Tag::eof, 2, 2)}},
      {"!=", {tok(Tag::bang_equal, 0, 2), tok(Tag::eof, 2, 2)}},
      {"<=", {tok(Tag::angle_bracket_left_equal, 0, 2), tok(Tag::eof, 2, 2)}},
      {">=", {tok(Tag::angle_bracket_right_equal, 0, 2), tok(Tag::eof, 2, 2)}},
      {"==", {tok(Tag::equal, 0, 1), tok(Tag::equal, 1, 2), tok(Tag::eof, 2, 2)}},
      {"=<", {tok(Tag::equal, 0, 1), tok(Tag::angle_bracket_left, 1, 2), tok(Tag::eof, 2, 2)}},
      {"<>",
       {tok(Tag::angle_bracket_left, 0, 1), tok(Tag::angle_bracket_right, 1, 2),
        tok(Tag::eof, 2, 2)}},
      {"!!", {tok(Tag::bang, 0, 1), tok(Tag::bang, 1, 2), tok(Tag::eof, 2, 2)}},
      {"= >", {tok(Tag::equal, 0, 1), tok(Tag::angle_bracket_right, 2, 3), tok(Tag::eof, 3, 3)}},
      {"=", {tok(Tag::equal, 0, 1), tok(Tag::eof, 1, 1)}},
      {"!", {tok(Tag::bang, 0, 1), tok(Tag::eof, 1, 1)}},
      {"<", {tok(Tag::angle_bracket_left, 0, 1), tok(Tag::eof, 1, 1)}},
      {">", {tok(Tag::angle_bracket_right, 0, 1), tok(Tag::eof, 1, 1)}},
      {">==>",
       {tok(Tag::angle_bracket_right_equal, 0, 2), tok(Tag::equal_angle_bracket_right, 2, 4),
        tok(Tag::eof, 4, 4)}},
      {"<'a'",
       {tok(Tag::angle_bracket_left, 0, 1), tok(Tag::string_literal, 1, 4), tok(Tag::eof, 4, 4)}},
      {"!x", {tok(Tag::bang, 0, 1), tok(Tag::identifier, 1, 2), tok(Tag::eof, 2, 2)}},
      {"=\0", {tok(Tag::equal, 0, 1), fails}},
  });
}

TEST(Tokenizer, StringLiterals) {
  // Offsets count the bytes after C++ has resolved its own escapes: the third text is six bytes
  // long, with one backslash. A doubled quote is no escape, so 'it''s' is two literals, 0 to 4 and
  // 4 to 7. When a line feed cuts a literal off at 3, the rest is read afresh: cd is 4 to 6, and
  // the closing quote opens a new literal that the end of the text cuts off at 7.
  expectCases({
      {"'abc'", {tok(Tag::string_literal, 0, 5), tok(Tag::eof, 5, 5)}},
      {"''", {tok(Tag::string_literal, 0, 2), tok(Tag::eof, 2, 2)}},
      {"'a\\'b'", {tok(Tag::string_literal, 0, 6), tok(Tag::eof, 6, 6)}},
      {"'\\\\'", {tok(Tag::string_literal, 0, 4), tok(Tag::eof, 4, 4)}},
      {"'it''s'",
       {tok(Tag::string_literal, 0, 4), tok(Tag::string_literal, 4, 7), tok(Tag::eof, 7, 7)}},
      {"'a b \"GRAB\"'", {tok(Tag::string_literal, 0, 12), tok(Tag::eof, 12, 12)}},
      {"'a\\\tb'", {tok(Tag::string_literal, 0, 6), tok(Tag::eof, 6, 6)}},
      {"'a\\\x01'", {tok(Tag::string_literal, 0, 5), tok(Tag::eof, 5, 5)}},
      {"'a\x80\xFF"
       "b'",
       {tok(Tag::string_literal, 0, 6), tok(Tag::eof, 6, 6)}},
      // Cut off by the end of the text or by a line feed: `invalid`.
      {"'abc", {tok(Tag::invalid, 0, 4), tok(Tag::eof, 4, 4)}},
      {"'", {tok(Tag::invalid, 0, 1), tok(Tag::eof, 1, 1)}},
      {"'ab\ncd'",
       {tok(Tag::invalid, 0, 3), tok(Tag::identifier, 4, 6), tok(Tag::invalid, 6, 7),
        tok(Tag::eof, 7, 7)}},
      {"'a\\", {tok(Tag::invalid, 0, 3), tok(Tag::eof, 3, 3)}},
      {"'a\\\nb'",
       {tok(Tag::invalid, 0, 3), tok(Tag::identifier, 4, 5), tok(Tag::invalid, 5, 6),
        tok(Tag::eof, 6, 6)}},
      // A control byte other than the line feed fails, unless a backslash
      // comes before it; a zero byte after a backslash cuts the literal off.
      {"'a\tb'", {fails}},
      {"'a\rb'", {fails}},
      {"'a\x7F"
       "b'",
       {fails}},
      {"'a\x1F"
       "b'",
       {fails}},
      {"'a\0b'", {fails}},
      {"'a\\\0b'", {tok(Tag::invalid, 0, 3), fails}},
      {"GRAB 'a\tb'", {tok(Tag::keyword_grab, 0, 4), fails}},
  });
}

TEST(Tokenizer, StringLiteralTakesEveryByteButControlBytes) {
  for (int b = 0; b != 256; ++b) {
    // These two change how the rest of the literal is read, so the ranges below would not apply to
    // them.
    if (b == '\'' || b == '\\') continue;
    // Appending a char keeps a zero byte as part of the five-byte text, and std::string supplies
    // the terminator behind it.
    const std::string text = std::string("'a") + static_cast<char>(b) + "b'";
    Steps steps;
    if (b == '\n') {
      // The line feed is at offset 2: the literal ends before it, the b is a word at 3 to 4 and
      // the last quote opens a new literal.
      steps = {tok(Tag::invalid, 0, 2), tok(Tag::identifier, 3, 4), tok(Tag::invalid, 4, 5),
               tok(Tag::eof, 5, 5)};
    } else if (b < 0x20 || b == 0x7F) {
      // Covers the zero byte too, which at offset 2 of 5 is a control byte and not the end of the
      // text.
      steps = {fails};
    } else {
      steps = {tok(Tag::string_literal, 0, 5), tok(Tag::eof, 5, 5)};
    }
    expectSteps({text.data(), text.size()}, steps);
  }
}

TEST(Tokenizer, BackslashTakesEveryByteButZeroAndLineFeed) {
  for (int b = 0; b != 256; ++b) {
    // Six bytes with the tried one at offset 3. Nothing is left out of this loop, since an escaped
    // quote or backslash is an ordinary byte of the literal.
    const std::string text = std::string("'a\\") + static_cast<char>(b) + "b'";
    Steps steps;
    if (b == 0) {
      // The literal is cut off before the zero byte, so the next call begins on that byte and
      // fails.
      steps = {tok(Tag::invalid, 0, 3), fails};
    } else if (b == '\n') {
      steps = {tok(Tag::invalid, 0, 3), tok(Tag::identifier, 4, 5), tok(Tag::invalid, 5, 6),
               tok(Tag::eof, 6, 6)};
    } else {
      steps = {tok(Tag::string_literal, 0, 6), tok(Tag::eof, 6, 6)};
    }
    expectSteps({text.data(), text.size()}, steps);
  }
}

// Every byte value, alone: what it begins, or the failure.
TEST(Tokenizer, EveryByteBeginsItsTokenOrFails) {
  std::size_t failures = 0;
  for (int b = 0; b != 256; ++b) {
    // The length passed later is 1, so for b == 0 the text is one zero byte of its own followed by
    // the terminator, which must fail and not count as eof.
    const char text[2] = {static_cast<char>(b), '\0'};
    const auto c = static_cast<unsigned char>(b);
    // Stays empty for a byte that begins no token, which as a step means that the call fails.
    std::optional<Token> first;
    const auto one = [](Tag tag) { return tok(tag, 0, 1); };
    switch (c) {
      case ' ':
      case '\t':
      case '\n':
      // Whitespace is skipped, so the first call already returns eof, at offset 1.
      case '\r': first = tok(Tag::eof, 1, 1); break;
      // A lone quote opens a literal that the end of the text cuts off.
      case '\'': first = one(Tag::invalid); break;
      case '=': first = one(Tag::equal); break;
      case '!': first = one(Tag::bang); break;
      case '<': first = one(Tag::angle_bracket_left); break;
      case '>': first = one(Tag::angle_bracket_right); break;
      case '|': first = one(Tag::pipe); break;
      case '(': first = one(Tag::l_paren); break;
      case ')': first = one(Tag::r_paren); break;
      case '[': first = one(Tag::l_bracket); break;
      case ']': first = one(Tag::r_bracket); break;
      case ';': first = one(Tag::semicolon); break;
      case ',': first = one(Tag::comma); break;
      case '{': first = one(Tag::l_brace); break;
      case '}': first = one(Tag::r_brace); break;
      case '.': first = one(Tag::period); break;
      default:
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
          first = one(Tag::identifier);
        } else if (c >= '0' && c <= '9') {
          first = one(Tag::number_literal);
        }
    }
    failures += !first;
    Steps steps = {first};
    // Whitespace has its eof already, and a failing call has no successor to check.
    if (first && first->tag != Tag::eof) steps.push_back(tok(Tag::eof, 1, 1));
    expectSteps({text, 1}, steps);
  }
  // Of 256 values, 4 are whitespace, 1 is the quote, 4 begin the operators, 10 are single-byte
  // tokens, 53 begin words and 10 are digits. That is 82, which leaves 174 with the zero byte
  // among them.
  EXPECT_EQ(failures, 173u + 1u);  // the 173 bytes no token begins with, and a zero byte
}

TEST(Tokenizer, FailsOnTheTokenThatWouldBeginWithAnUnknownByte) {
  // An unknown byte does not spoil the token before it: "x#" first returns the identifier, and
  // only the next call fails. A minus sign begins no token, because signs are taken only after an
  // exponent letter. Bytes above 0x7F are accepted inside string literals but not in words.
  expectCases({
      {"#", {fails}},
      {"-1", {fails}},
      {"\xC3\xA9", {fails}},
      {"x#", {tok(Tag::identifier, 0, 1), fails}},
      {"GRAB#", {tok(Tag::keyword_grab, 0, 4), fails}},
      {"GRAB \xC3\xA9t\xC3\xA9", {tok(Tag::keyword_grab, 0, 4), fails}},
      {"a\0", {tok(Tag::identifier, 0, 1), fails}},
      {"\0GRAB", {fails}},
      {" \0", {fails}},
      {"GRAB\\x", {tok(Tag::keyword_grab, 0, 4), fails}},
  });
}

TEST(NumberLiterals, ExtentFollowsTheNumberStates) {
  // In "1.5e-3" the period and the 5 make a float, the e waits for a sign and the 3 continues, so
  // the range is 0 to 6. An exponent without a sign leaves an integer, which may still take a
  // period: "1e5.5" is one literal. With a sign it is a float, and "1e-5.5" ends at 4. A period
  // with nothing suitable after it is given back, so "1..2" yields a number, two periods and a
  // number. Literals are not checked for meaning: "1ee+" is accepted whole.
  expectCases({
      {"9", {num(0, 1), eof(1)}},
      {"12abc", {num(0, 5), eof(5)}},
      {"0x1F", {num(0, 4), eof(4)}},
      {"0xEF", {num(0, 4), eof(4)}},
      {"1_000", {num(0, 5), eof(5)}},
      {"1_e_5", {num(0, 5), eof(5)}},
      {"1GRAB", {num(0, 5), eof(5)}},
      {"1.5", {num(0, 3), eof(3)}},
      {"1.5e-3", {num(0, 6), eof(6)}},
      {"1e+5", {num(0, 4), eof(4)}},
      {"1p3", {num(0, 3), eof(3)}},
      {"1.5p+3", {num(0, 6), eof(6)}},
      {"1.5E+", {num(0, 5), eof(5)}},
      {"1.5e", {num(0, 4), eof(4)}},
      {"1P-", {num(0, 3), eof(3)}},
      {"1.", {num(0, 1), period(1), eof(2)}},
      {"1.5.", {num(0, 3), period(3), eof(4)}},
      {"1..2", {num(0, 1), period(1), period(2), num(3, 4), eof(4)}},
      {"1.+", {num(0, 1), period(1), fails}},
      {"1.e5", {num(0, 4), eof(4)}},
      {"1._", {num(0, 3), eof(3)}},
      {"1.x", {num(0, 3), eof(3)}},
      {"1e", {num(0, 2), eof(2)}},
      {"1ex", {num(0, 3), eof(3)}},
      {"1e+", {num(0, 3), eof(3)}},
      {"1e5.5", {num(0, 5), eof(5)}},
      {"1e.5", {num(0, 4), eof(4)}},
      {"1e-5.5", {num(0, 4), period(4), num(5, 6), eof(6)}},
      {"1e-.5", {num(0, 3), period(3), num(4, 5), eof(5)}},
      {"1.5.3", {num(0, 3), period(3), num(4, 5), eof(5)}},
      {"1.5e5.5", {num(0, 5), period(5), num(6, 7), eof(7)}},
      {"1.5e-3e+4", {num(0, 9), eof(9)}},
      {"1e2e3", {num(0, 5), eof(5)}},
      {"1ee+", {num(0, 4), eof(4)}},
      {"1e-e-", {num(0, 5), eof(5)}},
      {"1e+-2", {num(0, 3), fails}},
      {"1e++", {num(0, 3), fails}},
      {"1+2", {num(0, 1), fails}},
      {"12 ", {num(0, 2), eof(3)}},
      {"1\t2", {num(0, 1), num(2, 3), eof(3)}},
      {"3.14)", {num(0, 4), tok(Tag::r_paren, 4, 5), eof(5)}},
      {"12'ab'", {num(0, 2), tok(Tag::string_literal, 2, 6), eof(6)}},
      {"1=2", {num(0, 1), tok(Tag::equal, 1, 2), num(2, 3), eof(3)}},
      {"123456789012345678901234567890123", {num(0, 33), eof(33)}},
      {"12\xC3\xA9", {num(0, 2), fails}},
      {"1\0", {num(0, 1), fails}},
      {"1.\0", {num(0, 1), period(1), fails}},
      {"1e\0", {num(0, 2), fails}},
  });
}

// Where a literal ends is decided by the class of each byte in the state it
// meets, so every byte value is tried directly after each way into the five
// number states, with one more byte of each kind after it (or none), and
// checked call by call against the plain lexer.
TEST(NumberLiterals, EveryByteAfterEachWayIntoTheNumberStates) {
  struct Way {
    std::string_view prefix;
    // Used only to label the failure message; no check depends on it.
    const char* state;  // the state that judges the byte after the prefix
  };
  // The same state is entered by different routes on purpose, such as e and P, or plus and minus,
  // since each route is a separate transition that could be wrong.
  constexpr Way ways[] = {
      {"1", "int"},
      {"1.", "int_period"},
      {"1e", "int_exponent"},
      {"1P", "int_exponent"},
      {"1.5", "float, by a period"},
      {"1e+", "float, by a sign"},
      {"1E-", "float, by a sign"},
      {"1.e", "float_exponent, from int_period"},
      {"1.5e", "float_exponent"},
      {"1.5P", "float_exponent"},
      {"1.5e+", "float, by a sign after a period"},
      {"1.5p-", "float, by a sign after a period"},
  };
  // The byte after the tried one reveals which state that one led to. After "1.5", an e followed
  // by a plus stays in the literal, while an x followed by a plus ends it. The empty entry puts
  // the tried byte at the very end of the text.
  constexpr std::string_view then[] = {"", "7", "x", "e", ".", "+", " ", "\x80"};
  // Collected instead of asserted at once, so that one wrong byte class does not hide the others
  // among the 12 * 256 * 8 = 24576 texts.
  std::vector<std::string> wrong;
  for (const auto& [prefix, state] : ways) {
    for (int b = 0; b != 256; ++b) {
      for (const std::string_view last : then) {
        std::string text(prefix);
        // Appended as a char, so a zero byte becomes part of the text; checkExact copies by length
        // and keeps it.
        text += static_cast<char>(b);
        text += last;
        const auto outcome = invariants::checkExact(text);
        if (outcome.violation)
          wrong.push_back(std::string(state) + ", text \"" + shown(text) +
                          "\": " + outcome.violation);
      }
    }
  }
  // Prints at most 20 cases, because one wrong transition can break hundreds; the check below
  // still reports the full number.
  for (std::size_t i = 0; i != wrong.size() && i != 20; ++i) ADD_FAILURE() << wrong[i];
  EXPECT_EQ(wrong.size(), 0u) << "cases that differ from the plain lexer";

  // A few of the same, worked by hand.
  expectCases({
      {"1q.", {num(0, 2), period(2), eof(3)}},
      {"1.q7", {num(0, 4), eof(4)}},
      {"1.Z+", {num(0, 3), fails}},
      {"1.\x80 ", {num(0, 1), period(1), fails}},
      {"1.~", {num(0, 1), period(1), fails}},
      {"1e~", {num(0, 2), fails}},
      {"1P_.", {num(0, 3), period(3), eof(4)}},
      {"1e+q.", {num(0, 4), period(4), eof(5)}},
      {"1E-\x7F", {num(0, 3), fails}},
      {"1.e-x", {num(0, 5), eof(5)}},
      {"1.5e\0+", {num(0, 4), fails}},
      {"1.5P:e", {num(0, 4), fails}},
      {"1.5p-e+", {num(0, 7), eof(7)}},
  });
}

}  // namespace
}  // namespace tokenizers
