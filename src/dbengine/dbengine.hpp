#pragma once

// The entry point: one run of the engine over the process's arguments. It
// registers the schema, checks the store once, reads the query's first token
// and prints the one answer that token's kind calls for.

#include <cstdint>
#include <expected>
#include <memory_resource>
#include <utility>
#include <variant>

#include "dbengine/args.hpp"
#include "dbengine/failure.hpp"
#include "dbengine/messages.hpp"
#include "dbengine/stdout.hpp"
#include "dbengine/storage.hpp"
#include "dtypes/dtypes.hpp"
#include "tokenizers/vorqTokenizer.hpp"

namespace dbengine {

// Input the program cannot take. Neither is a named failure.
enum class Refusal : std::uint8_t {
  missing_query,  // nothing after the program's name, or no arguments at all
  unknown_char,   // the first token begins with, or holds, a byte outside the language
};

// Why a run ended without its answer. The process start turns each into its
// report on standard error and its exit status.
using Stop = std::variant<Failure, Refusal>;

// Prints the answer for a query whose first token is of kind `tag`. Every
// kind is listed, so a kind added later without an answer does not build.
template <class Sys>
std::expected<void, Failure> answer(tokenizers::Token::Tag tag, Writer<Sys> out) noexcept {
  using enum tokenizers::Token::Tag;
  switch (tag) {
    case keyword_grab: return out.print(messages::greeting);
    case keyword_add:
    case keyword_update:
    case keyword_delete: return out.print(messages::not_implemented);
    case keyword_describe: return out.print("{s}", dtypes::describe_str);
    case eof:
    case invalid:
    case keyword_in:
    case string_literal:
    case number_literal:
    case identifier:
    case equal:
    case bang:
    case pipe:
    case l_paren:
    case r_paren:
    case l_bracket:
    case r_bracket:
    case l_brace:
    case r_brace:
    case semicolon:
    case comma:
    case angle_bracket_left:
    case angle_bracket_right:
    case angle_bracket_left_equal:
    case angle_bracket_right_equal:
    case equal_angle_bracket_right:
    case period:
    case bang_equal: return out.print(messages::keyword_hint);
  }
  std::unreachable();
}

// The run, over `allocator`, the process's arguments and standard output
// `out`. What it holds is released in the reverse order of making on every
// way out: the arguments first, then the store; `quelby` outlives the store.
template <class Sys>
std::expected<void, Stop> run(std::pmr::memory_resource& allocator, int argc,
                              const char* const* argv, Writer<Sys> out) noexcept {
  const auto failed = [](Failure failure) { return std::unexpected(Stop(failure)); };
  dtypes::User quelby{};
  Storage storage = Storage::init(allocator);
  if (auto registered = storage.registerSchema(); !registered) return failed(registered.error());
  if (auto checked = storage.startupCheck(quelby, out); !checked) return failed(checked.error());

  ArgIterator args = ArgIterator::init(allocator, argc, argv);
  static_cast<void>(args.next());  // the program's own name
  const auto null_term_query_str = args.next();
  if (!null_term_query_str) return std::unexpected(Stop(Refusal::missing_query));

  tokenizers::Tokenizer vorqToker = tokenizers::Tokenizer::init(*null_term_query_str);
  const auto firstToken = vorqToker.next();  // the rest of the query is never read
  if (!firstToken) return std::unexpected(Stop(Refusal::unknown_char));
  if (auto answered = answer(firstToken->tag, out); !answered) return failed(answered.error());
  return {};
}

// The entry point, called once by the process start: the run over the
// general-purpose allocator and the module's standard output.
std::expected<void, Stop> main(int argc, const char* const* argv) noexcept;

}  // namespace dbengine
