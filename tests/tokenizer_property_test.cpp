/*
 * Joins randomly drawn pieces of query text and passes each result to invariants::checkExact,
 * which reports the first invariant that breaks. Counts of token kinds and of both endings add up
 * over all rounds and are checked last, so a generator that no longer reached some kind would fail
 * the test too.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "tokenizer_invariants.hpp"
#include "tokenizer_test_support.hpp"

namespace tokenizers {
namespace {

// Pieces of text, repeated by weight: mostly the bytes of real queries, with
// the bytes that end literals or fail the call mixed in more rarely.
struct Piece {
  // A view with its own length, since one piece is a single zero byte.
  std::string_view bytes;
  int weight;
};
constexpr Piece alphabet[] = {
    {"GRAB", 3},
    {"ADD", 2},
    {"UPDATE", 2},
    {"DELETE", 2},
    {"IN", 2},
    {"__DESCRIBE__", 2},
    {"a", 4},
    {"x", 3},
    {"Z", 2},
    {"_", 3},
    {"0", 4},
    {"7", 3},
    {"e", 3},
    {"E", 2},
    {"p", 2},
    {"P", 2},
    {"+", 2},
    {"-", 2},
    {".", 4},
    {"'", 5},
    {"\\", 3},
    {"=", 2},
    {"!", 2},
    {"<", 2},
    {">", 2},
    {"|", 1},
    {"(", 1},
    {")", 1},
    {"[", 1},
    {"]", 1},
    {"{", 1},
    {"}", 1},
    {";", 1},
    {",", 1},
    {" ", 8},
    {"\t", 2},
    {"\n", 2},
    {"\r", 1},
    {"\x01", 1},
    {"\x1F", 1},
    {"\x7F", 1},
    {std::string_view("\0", 1), 1},
    {"#", 1},
    {"\x80", 1},
    {"\xC3\xA9", 1},
    {"\xFF", 1},
    {"\xEF\xBB\xBF", 1},
};

// Draws up to 24 pieces, possibly none, after a byte-order mark in about one text of eight. Pieces
// are joined without separators, so GRAB followed by x makes one identifier.
std::string randomText(std::mt19937_64& random) {
  // Built once, on the first call. A piece appears as often as its weight, so a uniform pick draws
  // the quote five times as often as the pipe.
  static const auto pieces = [] {
    std::vector<std::string_view> all;
    for (const auto& piece : alphabet)
      for (int i = 0; i != piece.weight; ++i) all.push_back(piece.bytes);
    return all;
  }();
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::uniform_int_distribution<int> count(0, 24);
  std::string text;
  if (random() % 8 == 0) text = "\xEF\xBB\xBF";
  for (int n = count(random); n != 0; --n) text += pieces[pick(random)];
  return text;
}

TEST(TokenizerProperty, InvariantsHoldForRandomTexts) {
  // The fixed seed repeats the same engine output in each run, so a failure can be reproduced.
  std::mt19937_64 random(20240601);
  std::array<std::size_t, 29> seen{};
  std::size_t failed = 0;
  std::size_t ended = 0;
  for (int round = 0; round != 60000; ++round) {
    const std::string text = randomText(random);
    const auto outcome = invariants::checkExact(text, &seen);
    ASSERT_EQ(outcome.violation, nullptr) << outcome.violation << " after " << outcome.tokens
                                          << " tokens, text \"" << shown(text) << '"';
    (outcome.failed ? failed : ended) += 1;
  }
  // The alphabet reaches every kind of token, and both ways a text can end.
  for (std::size_t tag = 0; tag != seen.size(); ++tag)
    EXPECT_GT(seen[tag], 0u) << tagName(static_cast<Token::Tag>(tag));
  EXPECT_GT(failed, 1000u);
  EXPECT_GT(ended, 1000u);
}

}  // namespace
}  // namespace tokenizers
