// Tokenizer throughput on a generated query corpus of 8 MiB or more.
//
//   tokenizer_bench [benchmark flags]   bytes per second, by Google Benchmark
//   tokenizer_bench --once              one pass over the corpus, for counting
//                                       instructions: only `tokenizeAll` is
//                                       the measured code

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tokenizers/vorqTokenizer.hpp"

namespace {

using tokenizers::TerminatedText;
using tokenizers::Token;
using tokenizers::Tokenizer;

// A small fixed generator, so the corpus is the same on every machine.
class Random {
 public:
  // Equal seeds give equal sequences, since `state_` is the only state and each `next` advances it
  // by one step.
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1. `n` must not be 0, because it is the divisor.
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
  // `chance(75)` is true for the draws 0 to 74, so 75 of the 100 possible values.
  bool chance(std::size_t percent) { return below(100) < percent; }
  // `N` is deduced from the array, so a braced list works as well as a named table. The returned
  // view refers to the literal's characters, which outlive a temporary list.
  template <std::size_t N>
  std::string_view pick(const std::string_view (&choices)[N]) {
    return choices[below(N)];
  }

 private:
  std::uint64_t state_;
};

// Repeats act as weights: GRAB takes three of the seven slots.
constexpr std::string_view keywords[] = {"GRAB",   "GRAB",   "GRAB",        "ADD",
                                         "UPDATE", "DELETE", "__DESCRIBE__"};
constexpr std::string_view types[] = {"User", "Message", "users", "messages"};
constexpr std::string_view fields[] = {
    "name",      "email", "id",     "content", "created_at", "author_id",   "score",      "age",
    "is_active", "tags",  "parent", "x",       "updated_at", "reply_to_id", "visibility", "n2"};
constexpr std::string_view words[] = {"hello", "Quelby",  "world", "it",   "a",    "of",
                                      "the",   "example", "com",   "John", "sent", "42"};
constexpr std::string_view comparisons[] = {"=", "=", "!=", "<", "<=", ">", ">="};

// Three in four identifiers come from `fields`. The others have 1 to 12 characters: one from
// `first`, then 0 to 11 from `rest`. Digits are only in `rest`, so no identifier starts like a
// number.
void appendIdentifier(Random& random, std::string& out) {
  if (random.chance(75)) {
    out += random.pick(fields);
    return;
  }
  static constexpr std::string_view first = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
  static constexpr std::string_view rest =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789";
  out += first[random.below(first.size())];
  for (std::size_t n = random.below(12); n != 0; --n) out += rest[random.below(rest.size())];
}

// A quote inside the text is only ever added behind a backslash, and no entry of `words` holds
// one, so the last character appended is the one that closes the literal.
void appendString(Random& random, std::string& out) {
  out += '\'';
  for (std::size_t n = 1 + random.below(5); n != 0; --n) {
    out += random.pick(words);
    switch (random.below(8)) {
      case 0: out += "\\'"; break;
      case 1: out += "\\\\"; break;
      // Two characters, a backslash and an n, not a line break.
      case 2: out += "\\n"; break;
      case 3: out += '@'; break;
      default: out += ' ';
    }
  }
  out += '\'';
}

// Appends 1 to `most` digits, leading zeros included; `most` must be at least 1.
void appendDigits(Random& random, std::string& out, std::size_t most) {
  for (std::size_t n = 1 + random.below(most); n != 0; --n)
    out += static_cast<char>('0' + random.below(10));
}

// One form in six each: short digits, long digits, a fraction such as 12.5, a fraction with an
// exponent such as 1.25e+7, hexadecimal such as 0x1F, and digits with a separator such as 42_000.
void appendNumber(Random& random, std::string& out) {
  switch (random.below(6)) {
    case 0: appendDigits(random, out, 3); break;
    case 1: appendDigits(random, out, 10); break;
    case 2:
      appendDigits(random, out, 4);
      out += '.';
      appendDigits(random, out, 6);
      break;
    case 3:
      appendDigits(random, out, 2);
      out += '.';
      appendDigits(random, out, 3);
      out += random.pick({"e", "E", "p"});
      out += random.pick({"+", "-", ""});
      appendDigits(random, out, 2);
      break;
    case 4:
      out += "0x";
      for (std::size_t n = 1 + random.below(8); n != 0; --n)
        out += "0123456789ABCDEF"[random.below(16)];
      break;
    default: appendDigits(random, out, 2); out += "_000";
  }
}

// Strings and numbers take three draws in ten each; a bare identifier, a list, a parenthesized
// pair and a negated identifier take one each.
void appendValue(Random& random, std::string& out) {
  switch (random.below(10)) {
    case 0:
    case 1:
    case 2: appendString(random, out); break;
    case 3:
    case 4:
    case 5: appendNumber(random, out); break;
    case 6: appendIdentifier(random, out); break;
    case 7:
      out += '[';
      for (std::size_t n = 1 + random.below(4); n != 0; --n) {
        appendNumber(random, out);
        // `n` counts down to 1 at the last element, so no comma trails the list.
        if (n != 1) out += ", ";
      }
      out += ']';
      break;
    case 8:
      out += "(";
      appendIdentifier(random, out);
      out += '.';
      appendIdentifier(random, out);
      out += ")";
      break;
    default: out += '!'; appendIdentifier(random, out);
  }
}

// 17 draws in 20 give a single space; the rest vary the whitespace the tokenizer has to skip.
void appendSpace(Random& random, std::string& out) {
  switch (random.below(20)) {
    case 0: out += "\n    "; break;
    case 1: out += "\t"; break;
    case 2: out += "  "; break;
    default: out += ' ';
  }
}

// A short result is `GRAB User { name = 42 };` and a line feed: keyword, type, one to four
// comparisons in braces, with the optional IN and => parts left out here.
void appendQuery(Random& random, std::string& out) {
  out += random.pick(keywords);
  out += ' ';
  out += random.pick(types);
  if (random.chance(30)) {
    out += " IN ";
    appendIdentifier(random, out);
  }
  out += " {";
  appendSpace(random, out);
  for (std::size_t n = 1 + random.below(4); n != 0; --n) {
    appendIdentifier(random, out);
    appendSpace(random, out);
    out += random.pick(comparisons);
    appendSpace(random, out);
    appendValue(random, out);
    if (n != 1) out += random.chance(80) ? ", " : " | ";
  }
  out += " }";
  if (random.chance(25)) {
    out += " => ";
    appendIdentifier(random, out);
  }
  // About three queries in ten end without a semicolon, in a carriage return and a line feed.
  out += random.chance(70) ? ";\n" : "\r\n";
}

// Queries until the corpus holds at least 8 MiB; checked to tokenize to its
// end without a failure or an `invalid` token.
const std::string& corpus() {
  // Built and checked on the first call only; later calls return the same string.
  static const std::string text = [] {
    Random random(0x5EED'2024);
    std::string out;
    while (out.size() < (std::size_t{8} << 20)) appendQuery(random, out);
    Tokenizer tokenizer = Tokenizer::init({out.data(), out.size()});
    for (;;) {
      const auto token = tokenizer.next();
      // The failure test comes first, since a failed result holds no token to read.
      if (!token || token->tag == Token::Tag::invalid) {
        std::fprintf(stderr, "corpus does not tokenize cleanly at %zu\n", tokenizer.index);
        std::abort();
      }
      if (token->tag == Token::Tag::eof) break;
    }
    return out;
  }();
  return text;
}

struct Totals {
  std::size_t tokens;
  std::size_t checksum;  // keeps every token's kind and start in use
};

// The measured code: the whole corpus, token by token.
[[gnu::noinline]] Totals tokenizeAll(TerminatedText text) {
  Tokenizer tokenizer = Tokenizer::init(text);
  Totals totals{0, 0};
  for (;;) {
    const auto token = tokenizer.next();
    // The end token is not counted. A failure would also end the loop, but `corpus` has already
    // ruled that out for this text.
    if (!token || token->tag == Token::Tag::eof) return totals;
    ++totals.tokens;
    totals.checksum += static_cast<std::size_t>(token->tag) ^ token->loc.start;
  }
}

void tokenizeCorpus(benchmark::State& state) {
  // Fetched before the loop, so generating and checking the corpus stay out of the timing.
  const std::string& text = corpus();
  std::size_t tokens = 0;
  for (auto _ : state) {
    const Totals totals = tokenizeAll({text.data(), text.size()});
    // Makes the result count as used, so the compiler cannot drop the work behind it.
    benchmark::DoNotOptimize(totals);
    // Each pass reads the same text, so the count of the last one stands for all.
    tokens = totals.tokens;
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["tokens"] = static_cast<double>(tokens);
}
BENCHMARK(tokenizeCorpus)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Handled before the library sees the arguments, as it would report `--once` as unrecognized.
  // With any further argument this branch is not taken.
  if (argc == 2 && std::string_view(argv[1]) == "--once") {
    const std::string& text = corpus();
    const Totals totals = tokenizeAll({text.data(), text.size()});
    std::printf("bytes %zu tokens %zu checksum %zu\n", text.size(), totals.tokens, totals.checksum);
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  // `Initialize` has removed the flags it knows, so whatever is left is an error.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
