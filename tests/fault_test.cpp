// The un-sanitized executable under strace's syscall fault injection, which
// reaches failures no descriptor can provoke, and under real memory limits.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <ranges>
#include <string>
#include <vector>

#include "dbengine/messages.hpp"
#include "spawn.hpp"
#include "uuid/uuid.hpp"

namespace dbengine {
namespace {

using testing::findTool;
using testing::Outcome;
using testing::spawn;

const std::string confirmation(messages::confirmation);
const std::string greeting(messages::greeting);

// `command` run under strace with the given filters; strace's own report goes
// to `trace` (or nowhere) and its status is the program's.
Outcome underStrace(const std::string& strace, std::vector<std::string> filters,
                    const std::string& trace = "/dev/null",
                    const std::vector<std::string>& command = {DBENGINE_PLAIN_BIN, "GRAB"}) {
  std::vector<std::string> args{strace, "-qq", "-o", trace};
  for (auto& filter : filters) {
    args.push_back("-e");
    args.push_back(std::move(filter));
  }
  args.insert(args.end(), command.begin(), command.end());
  return spawn(args);
}

// The whole of a trace file, which is removed after reading.
std::string readFile(const std::string& path) {
  std::ifstream file(path);
  std::string text((std::istreambuf_iterator<char>(file)), {});
  std::remove(path.c_str());
  return text;
}

class Strace : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto found = findTool("strace");
    if (!found) GTEST_SKIP() << "strace is not installed";
    strace = *found;
  }
  std::string strace;
};

TEST_F(Strace, EachWriteFailureReachesTheErrorLine) {
  struct FailureCase {
    const char* errnum;
    const char* name;
  };
  const FailureCase cases[] = {
      {"EDQUOT", "DiskQuota"},
      {"EFBIG", "FileTooBig"},
      {"EIO", "InputOutput"},
      {"ENOSPC", "NoSpaceLeft"},
      {"EBUSY", "DeviceBusy"},
      {"EINVAL", "InvalidArgument"},
      {"EPERM", "AccessDenied"},
      {"EPIPE", "BrokenPipe"},
      {"EBADF", "NotOpenForWriting"},
      {"EAGAIN", "WouldBlock"},
      {"ECONNRESET", "ConnectionResetByPeer"},
      {"EACCES", "Unexpected"},
  };
  for (const auto& [errnum, name] : cases) {
    SCOPED_TRACE(errnum);
    // The first write is the confirmation line: nothing reaches the output.
    const Outcome run =
        underStrace(strace, {std::string("inject=write:error=") + errnum + ":when=1"});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("error: ") + name + "\n");
  }
}

TEST_F(Strace, TheErrorLineGoesOutInOneWrite) {
  const std::string trace = ::testing::TempDir() + "dbengine_error_line.trace";
  const Outcome run = underStrace(strace, {"trace=write", "inject=write:error=EIO:when=1"}, trace);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 1);
  const std::string traced = readFile(trace);
  // One call with the whole line, which the kernel took whole.
  const auto call = traced.find("write(2, \"error: InputOutput\\n\", 19)");
  ASSERT_NE(call, std::string::npos) << traced;
  const std::string line = traced.substr(call, traced.find('\n', call) - call);
  EXPECT_TRUE(line.ends_with("= 19")) << line;
  EXPECT_EQ(traced.find("write(2, "), traced.rfind("write(2, ")) << traced;
}

TEST_F(Strace, AFailedAnswerLeavesTheConfirmationLine) {
  const Outcome run = underStrace(strace, {"inject=write:error=ENOSPC:when=2"});
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, confirmation);
  EXPECT_EQ(run.err, "error: NoSpaceLeft\n");
}

TEST_F(Strace, InterruptedWritesAreMadeAgain) {
  for (const char* when : {"1", "2", "1..3"}) {
    SCOPED_TRACE(when);
    const Outcome run = underStrace(strace, {std::string("inject=write:error=EINTR:when=") + when});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, confirmation + greeting);
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(Strace, AShortWriteIsContinuedFromTheFirstByteNotTaken) {
  // strace answers the injected call itself without writing anything, so the
  // bytes it claims were taken are missing from the output; everything after
  // them must follow exactly once.
  struct ShortCase {
    const char* filter;
    std::string out;
  };
  const ShortCase cases[] = {
      {"inject=write:retval=5:when=1", confirmation.substr(5) + greeting},
      {"inject=write:retval=1:when=1..4", confirmation.substr(4) + greeting},
      {"inject=write:retval=3:when=2", confirmation + greeting.substr(3)},
  };
  for (const auto& [filter, out] : cases) {
    SCOPED_TRACE(filter);
    const Outcome run = underStrace(strace, {filter});
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, out);
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(Strace, AReportOutlastsInterruptedAndShortWritesButNoOtherFailure) {
  struct ReportCase {
    std::vector<std::string> command;
    const char* filter;
    int status;
    const char* err;
  };
  const std::vector<std::string> unknown_char{DBENGINE_PLAIN_BIN, "$"};
  const std::vector<std::string> no_query{DBENGINE_PLAIN_BIN};
  const std::vector<std::string> full_output{"sh", "-c", "exec \"$0\" GRAB >/dev/full",
                                             DBENGINE_PLAIN_BIN};
  // The first write is the confirmation line and the second the report. The
  // bytes an injected short write claims are missing, as above.
  const ReportCase cases[] = {
      {unknown_char, "inject=write:error=EINTR:when=2", 3, "Unknow char!!!\n"},
      {no_query, "inject=write:error=EINTR:when=2..4", 2, "usage: dbengine QUERY\n"},
      {full_output, "inject=write:error=EINTR:when=2", 1, "error: NoSpaceLeft\n"},
      {unknown_char, "inject=write:retval=7:when=2", 3, "char!!!\n"},
      // A second attempt would get through, so silence shows there was none.
      {unknown_char, "inject=write:error=EAGAIN:when=2", 3, ""},
      {no_query, "inject=write:error=EIO:when=2", 2, ""},
  };
  for (const auto& [command, filter, status, err] : cases) {
    SCOPED_TRACE(command.back() + " " + filter);
    const Outcome run = underStrace(strace, {filter}, "/dev/null", command);
    ASSERT_TRUE(run.exited);
    EXPECT_EQ(run.status, status);
    EXPECT_EQ(run.err, err);
  }
}

TEST_F(Strace, AFailingRandomSourceStopsTheProcess) {
  const Outcome run = underStrace(strace, {"inject=getrandom:error=EIO"});
  ASSERT_TRUE(run.exited);
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, uuid::entropy_failure_message);
}

TEST_F(Strace, AKernelWithoutGetrandomFallsBackOnTheDevice) {
  const std::string trace = ::testing::TempDir() + "dbengine_enosys.trace";
  const Outcome run =
      underStrace(strace, {"trace=openat,getrandom", "inject=getrandom:error=ENOSYS"}, trace);
  ASSERT_TRUE(run.exited);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, confirmation + greeting);
  const std::string traced = readFile(trace);
  EXPECT_NE(traced.find("\"/dev/urandom\""), std::string::npos) << traced;
}

// The dangerous limits lie just above what the loader needs, which differs
// from machine to machine: bisect for the tightest limit that lets `main`
// start, then loosen it page by page until the run answers.
TEST_F(Strace, UnderARealMemoryLimitARunAnswersOrReportsOutOfMemory) {
  const auto prlimit = findTool("prlimit");
  if (!prlimit) GTEST_SKIP() << "prlimit is not installed";
  const std::string trace = ::testing::TempDir() + "dbengine_memory_limit.trace";
  const auto page_size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t ample = (std::size_t{1} << 30) / page_size;

  for (const std::string resource : {"--data=", "--as="}) {
    // Nothing when the process died before `main`, whose first act is to set
    // the broken-pipe handler.
    const auto runWithin = [&](std::size_t pages) -> std::optional<Outcome> {
      const std::string limit = resource + std::to_string(pages * page_size);
      const Outcome run = underStrace(strace, {"trace=rt_sigaction"}, trace,
                                      {*prlimit, "--core=0", limit, DBENGINE_PLAIN_BIN, "GRAB"});
      if (!readFile(trace).contains("rt_sigaction(SIGPIPE")) return std::nullopt;
      return run;
    };
    ASSERT_TRUE(runWithin(ample)) << resource << " never reaches main";
    std::size_t pages = *std::ranges::partition_point(std::views::iota(std::size_t{1}, ample),
                                                      [&](std::size_t n) { return !runWithin(n); });

    for (bool answered = false; !answered; ++pages) {
      SCOPED_TRACE(resource + std::to_string(pages * page_size));
      const auto run = runWithin(pages);
      if (!run) continue;
      ASSERT_TRUE(run->exited) << "signal " << run->signal << ": " << run->err;
      answered = run->status == 0;
      ASSERT_EQ(run->status, answered ? 0 : 1);
      ASSERT_EQ(run->out, answered ? "quelby == quelby_get\n\nHello from engine\n" : "");
      ASSERT_EQ(run->err, answered ? "" : "error: OutOfMemory\n");
    }
  }
}

}  // namespace
}  // namespace dbengine
