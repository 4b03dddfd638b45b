// The un-sanitized executable under valgrind's memory check, on every way out.
// The store's memory does not come from the heap, so valgrind cannot see it
// leak; run_test.cpp and storage_test.cpp count that it is all given back.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "spawn.hpp"

namespace dbengine {
namespace {

using testing::findTool;
using testing::Outcome;
using testing::spawn;
using testing::Stdout;

TEST(Valgrind, EveryWayOutIsCleanWithNothingLost) {
  const auto valgrind = findTool("valgrind");
  if (!valgrind) GTEST_SKIP() << "valgrind is not installed";
  struct ValgrindCase {
    std::vector<std::string> args;
    Stdout mode;
    int status;
  };
  const ValgrindCase cases[] = {
      {{"GRAB"}, Stdout::pipe, 0}, {{"__DESCRIBE__"}, Stdout::pipe, 0}, {{}, Stdout::pipe, 2},
      {{"$"}, Stdout::pipe, 3},    {{"GRAB"}, Stdout::full, 1},
  };
  for (const auto& [query, mode, status] : cases) {
    SCOPED_TRACE(query.empty() ? "(no query)" : query.front());
    std::vector<std::string> args{*valgrind,
                                  "-q",
                                  "--error-exitcode=99",
                                  "--leak-check=full",
                                  "--show-leak-kinds=definite,indirect,possible",
                                  "--errors-for-leak-kinds=definite,indirect,possible",
                                  DBENGINE_PLAIN_BIN};
    args.insert(args.end(), query.begin(), query.end());
    // A run under valgrind takes about a second; the test's own bound is set
    // where it is registered, above five of these.
    const Outcome run = spawn(args, {.mode = mode, .bound = std::chrono::seconds(10)});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, status) << run.err;
    // With -q valgrind says nothing unless it found something.
    EXPECT_EQ(run.err.find("=="), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace dbengine
