/*
 * Drives run and answer inside the test process, with CaptureSys standing in for the write call
 * and TestResource for the memory source. CaptureSys keeps its record in static state, so it is
 * reset before each run that is checked; each run of the engine gets a TestResource of its own.
 * The cases check how a run ends, what was written by then, and that no memory is still
 * outstanding.
 */
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dbengine/dbengine.hpp"
#include "dbengine/messages.hpp"
#include "dtypes/dtypes.hpp"
#include "engine_test_support.hpp"

namespace dbengine {
namespace {

using testing::CaptureSys;
using testing::TestResource;
using Tag = tokenizers::Token::Tag;

constexpr Writer<CaptureSys> captured{1};

// The vector's size becomes argc, program name included: {"dbengine", "GRAB"} gives 2 and an empty
// vector gives 0.
std::expected<void, Stop> runWith(TestResource& resource, const std::vector<const char*>& argv) {
  // No terminating null: a read past argc is a read past the vector.
  return run(resource, static_cast<int>(argv.size()), argv.data(), captured);
}

TEST(Answer, EveryTagHasItsAnswer) {
  // A tag without a case here is expected to answer with the hint, so a new keyword with its own
  // answer needs a case.
  const auto answerFor = [](Tag tag) -> std::string_view {
    switch (tag) {
      case Tag::keyword_grab: return messages::greeting;
      case Tag::keyword_add:
      case Tag::keyword_update:
      case Tag::keyword_delete: return messages::not_implemented;
      case Tag::keyword_describe: return dtypes::describe_str;
      default: return messages::keyword_hint;
    }
  };
  // Tags are tried by number from 0 up to bang_equal; one declared after bang_equal would not be
  // reached.
  for (int value = 0; value <= static_cast<int>(Tag::bang_equal); ++value) {
    const auto tag = static_cast<Tag>(value);
    SCOPED_TRACE(value);
    CaptureSys::reset();
    ASSERT_TRUE(answer(tag, captured));
    EXPECT_EQ(CaptureSys::written, answerFor(tag));
    EXPECT_EQ(CaptureSys::calls, 1u);
  }
}

struct ArgsCase {
  std::vector<const char*> argv;
  std::variant<std::string_view, Refusal> ends;  // the answer, or the refusal
};

TEST(Run, ReadsOnlyTheFirstTokenOfTheFirstArgument) {
  // "GRAB $" succeeds although "$" alone is refused, which shows that scanning stops after one
  // token. An empty argument still counts as a query and gets the hint; only an absent one is
  // refused as missing.
  const ArgsCase cases[] = {
      {{"dbengine", "GRAB"}, messages::greeting},
      {{"dbengine", "GRAB", "$", "-"}, messages::greeting},
      {{"dbengine", "GRAB $"}, messages::greeting},
      {{"dbengine", "", "GRAB"}, messages::keyword_hint},
      {{"dbengine", "__DESCRIBE__"}, dtypes::describe_str},
      {{"", "DELETE"}, messages::not_implemented},
      {{"dbengine"}, Refusal::missing_query},
      {{}, Refusal::missing_query},
      {{"dbengine", "$", "GRAB"}, Refusal::unknown_char},
  };
  for (const auto& [argv, ends] : cases) {
    SCOPED_TRACE(argv.size() > 1 ? argv[1] : "(no query)");
    CaptureSys::reset();
    TestResource resource;
    const auto ran = runWith(resource, argv);
    // The alternative held by ends decides the branch: text means the run succeeds, a Refusal
    // means it stops. A refusal still leaves the confirmation line, because that is written before
    // the query is looked at.
    if (const auto* text = std::get_if<std::string_view>(&ends)) {
      ASSERT_TRUE(ran);
      EXPECT_EQ(CaptureSys::written, std::string(messages::confirmation) + std::string(*text));
    } else {
      ASSERT_FALSE(ran);
      EXPECT_EQ(ran.error(), Stop(std::get<Refusal>(ends)));
      EXPECT_EQ(CaptureSys::written, messages::confirmation);
    }
    EXPECT_EQ(resource.outstanding(), 0u);
  }
}

TEST(Run, RunningOutOfMemoryAnywhereEndsTheRunWithNothingWritten) {
  TestResource counting;
  CaptureSys::reset();
  ASSERT_TRUE(runWith(counting, {"dbengine", "GRAB"}));
  // With a count of zero the loop below would pass without trying anything.
  ASSERT_GT(counting.allocations(), 0u);

  // The successful run gives the number of allocations, and each is then made to fail in turn: a
  // count of 3 would give runs failing at 1, 2 and 3. No write may happen even when the last one
  // fails, so all allocation has to come before the confirmation line.
  for (std::size_t fail_at = 1; fail_at <= counting.allocations(); ++fail_at) {
    SCOPED_TRACE(fail_at);
    CaptureSys::reset();
    TestResource failing(fail_at);
    const auto ran = runWith(failing, {"dbengine", "GRAB"});
    ASSERT_FALSE(ran);
    EXPECT_EQ(ran.error(), Stop(Failure::OutOfMemory));
    EXPECT_EQ(CaptureSys::calls, 0u);
    EXPECT_EQ(failing.outstanding(), 0u);
  }
}

TEST(Run, AFailedWriteEndsTheRunWithItsFailure) {
  struct WriteCase {
    std::size_t failing_call;
    int errnum;
    Failure failure;
    std::string_view written;
  };
  const WriteCase cases[] = {
      // The confirmation line fails: the query is never read, so no second write.
      {1, EPIPE, Failure::BrokenPipe, ""},
      {1, EBADF, Failure::NotOpenForWriting, ""},
      {2, ENOSPC, Failure::NoSpaceLeft, messages::confirmation},
      {2, EACCES, Failure::Unexpected, messages::confirmation},
  };
  for (const auto& [failing_call, errnum, failure, written] : cases) {
    SCOPED_TRACE(failing_call);
    CaptureSys::reset(failing_call, errnum);
    TestResource resource;
    const auto ran = runWith(resource, {"dbengine", "GRAB"});
    ASSERT_FALSE(ran);
    EXPECT_EQ(ran.error(), Stop(failure));
    EXPECT_EQ(CaptureSys::written, written);
    // The count equals the failing call's number, so the failed write is neither retried nor
    // followed by another.
    EXPECT_EQ(CaptureSys::calls, failing_call);
    EXPECT_EQ(resource.outstanding(), 0u);
  }
}

}  // namespace
}  // namespace dbengine
