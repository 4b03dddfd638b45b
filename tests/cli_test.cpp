// The built executable end to end: real argv, real descriptors, real exit
// statuses.

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "dbengine/messages.hpp"
#include "dtypes/dtypes.hpp"
#include "spawn.hpp"

namespace dbengine {
namespace {

using testing::Outcome;
using testing::spawn;
using testing::Stdout;

const std::string confirmation(messages::confirmation);

Outcome runEngine(std::vector<std::string> args, Stdout mode = Stdout::pipe) {
  args.insert(args.begin(), DBENGINE_BIN);
  return spawn(args, {.mode = mode});
}

struct AnswerCase {
  std::vector<std::string> args;
  std::string_view answer;
};

TEST(Cli, EachQueryGetsItsOneAnswer) {
  const std::string_view hint = messages::keyword_hint;
  const AnswerCase cases[] = {
      {{"GRAB"}, messages::greeting},
      {{"ADD"}, messages::not_implemented},
      {{"UPDATE"}, messages::not_implemented},
      {{"DELETE"}, messages::not_implemented},
      {{"__DESCRIBE__"}, dtypes::describe_str},
      {{"IN"}, hint},
      {{""}, hint},
      // Whitespace before the first token is skipped.
      {{" \t\r\n GRAB"}, messages::greeting},
      // Only the first token is read: what follows may hold anything.
      {{"GRAB $-\x01\t'"}, messages::greeting},
      {{"GRAB(\x7f"}, messages::greeting},
      {{"ADD 'unterminated"}, messages::not_implemented},
      {{"__DESCRIBE__ User"}, dtypes::describe_str},
      // Further arguments are never read.
      {{"GRAB", "$", "'\t'"}, messages::greeting},
      {{"", "GRAB"}, hint},
      // Keywords are exact and case-sensitive.
      {{"grab"}, hint},
      {{"Grab"}, hint},
      {{"GRABS"}, hint},
      {{"GRA"}, hint},
      {{"__describe__"}, hint},
      // Numbers, strings and symbols of the language.
      {{"42"}, hint},
      {{"3.14e-5"}, hint},
      {{"0x1p+3"}, hint},
      {{"'a string'"}, hint},
      {{"'it\\'s'"}, hint},
      {{"'unterminated"}, hint},
      {{"'cut\noff'"}, hint},
      {{"=>"}, hint},
      {{"!="}, hint},
      {{"(GRAB)"}, hint},
      {{";"}, hint},
      {{"users"}, hint},
  };
  for (const auto& [args, answer] : cases) {
    SCOPED_TRACE(args.front());
    const Outcome run = runEngine(args);
    ASSERT_TRUE(run.exited) << "signal " << run.signal;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, confirmation + std::string(answer));
    EXPECT_EQ(run.err, "");
  }
}

// Written out, so that a slip in one of the program's constants shows.
TEST(Cli, TheFourAnswersByteForByte) {
  const std::pair<const char*, const char*> cases[] = {
      {"GRAB", "quelby == quelby_get\n\nHello from engine\n"},
      {"ADD", "quelby == quelby_get\n\nNot yet implemented.\n"},
      {"__DESCRIBE__",
       "quelby == quelby_get\n\n"
       "User (\n  name: str,\n  email: str,\n)\n\nMessage (\n  content: str,\n)\n"},
      {"IN",
       "quelby == quelby_get\n\n"
       "Query need to start with a keyword, including: GRAB ADD UPDATE DELETE\n"},
  };
  for (const auto& [query, out] : cases) EXPECT_EQ(runEngine({query}).out, out) << query;
}

struct RefusalCase {
  std::vector<std::string> args;
  int status;
  std::string err;  // empty: any non-empty usage message
};

TEST(Cli, InputItCannotTakeStopsAfterTheConfirmationLine) {
  const RefusalCase cases[] = {
      {{}, 2, ""},
      {{"$"}, 3, "Unknow char!!!\n"},
      {{"-GRAB"}, 3, "Unknow char!!!\n"},
      {{"\x80"}, 3, "Unknow char!!!\n"},
      {{"'a\tb'"}, 3, "Unknow char!!!\n"},
      {{"$", "GRAB"}, 3, "Unknow char!!!\n"},
  };
  for (const auto& [args, status, err] : cases) {
    SCOPED_TRACE(args.empty() ? "(no query)" : args.front());
    const Outcome run = runEngine(args);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, status);
    EXPECT_EQ(run.out, confirmation);
    if (err.empty()) {
      EXPECT_TRUE(run.err.starts_with("usage: ")) << run.err;
      EXPECT_TRUE(run.err.ends_with("\n"));
    } else {
      EXPECT_EQ(run.err, err);
    }
    EXPECT_EQ(run.err.find("error:"), std::string::npos);
  }
}

TEST(Cli, NoArgumentsAtAllIsAMissingQuery) {
  // execve with an empty argv. A kernel that supplies an empty program name
  // in its place gives the same case: nothing after the program's name.
  const Outcome run = spawn({}, {.program = DBENGINE_BIN});
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, confirmation);
  EXPECT_TRUE(run.err.starts_with("usage: ")) << run.err;
}

TEST(Cli, AStandardOutputThatCannotBeWrittenIsANamedFailure) {
  const std::pair<Stdout, const char*> cases[] = {
      {Stdout::closed, "error: NotOpenForWriting\n"},
      {Stdout::read_only, "error: NotOpenForWriting\n"},
      {Stdout::full, "error: NoSpaceLeft\n"},
      {Stdout::pipe_no_reader, "error: BrokenPipe\n"},
  };
  for (const auto& [mode, err] : cases) {
    SCOPED_TRACE(err);
    const Outcome run = runEngine({"GRAB"}, mode);
    ASSERT_TRUE(run.exited) << "killed by signal " << run.signal;
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, err);
  }
}

}  // namespace
}  // namespace dbengine
