/*
 * Tests Writer first against FakeOutput, a scripted write that records what it is offered, and
 * then against real descriptors, where the kernel itself produces the failures. The script and the
 * records are static and shared, so each scripted case starts with FakeOutput::reset. Offers are
 * compared by address as well as length, which shows where in the message a retry resumes and that
 * the bytes were not copied.
 */
#include "dbengine/stdout.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dbengine/messages.hpp"
#include "dtypes/dtypes.hpp"
#include "kernel_script.hpp"

namespace dbengine {
namespace {

static_assert(stdout_.handle == 1);
static_assert(sizeof(Writer<>) == sizeof(std::int32_t), "the handle is the writer's only state");

// Has to be longer than 40 bytes, since one script below accepts 40 and expects a further call for
// the rest.
constexpr std::string_view message = messages::keyword_hint;

// ---- Through a scripted kernel ----

// Each write takes the next scripted result: a positive count accepts that
// many bytes (at most the ones offered), a negative value fails with that
// errno; an empty script accepts everything. Accepted bytes are collected.
struct FakeOutput {
  struct Call {
    int fd;
    const char* bytes;
    std::size_t count;
    // Compares the pointer, not the text behind it, so equal bytes at another address do not
    // match.
    friend bool operator==(const Call&, const Call&) = default;
  };
  inline static std::deque<long> script;
  inline static std::string accepted;
  inline static std::vector<Call> calls;

  // Replacing the script also drops results an earlier case left unused, which would otherwise
  // answer this case's calls.
  static void reset(std::deque<long> results = {}) {
    script = std::move(results);
    accepted.clear();
    calls.clear();
  }
  static long write(int fd, const void* buf, std::size_t count) noexcept {
    const auto* bytes = static_cast<const char*>(buf);
    // Recorded before the result is known, so failed calls and those that accept nothing are
    // counted too.
    calls.push_back({fd, bytes, count});
    const long r = testing_kernel::nextResult(script, count);
    // A negative result must not reach the cast, where it would become a huge length.
    if (r > 0) accepted.append(bytes, static_cast<std::size_t>(r));
    return r;
  }
};

constexpr Writer<FakeOutput> fake{1};

// The call that offers everything from byte `from` of the message on.
FakeOutput::Call rest(std::size_t from) {
  // rest(6) is a call on handle 1, the one fake holds, starting at the seventh byte with size
  // minus 6 bytes on offer.
  return {1, message.data() + from, message.size() - from};
}

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages. It shows the
// offset into message instead of a raw address, so it suits only calls whose bytes point into
// message.
void PrintTo(const FakeOutput::Call& call, std::ostream* os) {
  *os << "write(" << call.fd << ", +" << (call.bytes - message.data()) << ", " << call.count << ")";
}

TEST(Writer, EveryErrnoEndsTheMessageWithItsNamedFailure) {
  for (const auto& [errnum, failure] : testing_kernel::write_failures) {
    // The script holds one failure and then accepts everything, so a wrong retry would succeed and
    // show up as a second call.
    FakeOutput::reset({-errnum});
    EXPECT_EQ(fake.writeAll(message), std::unexpected(failure)) << errnum;
    EXPECT_EQ(FakeOutput::calls, std::vector{rest(0)}) << "no retry after " << errnum;
  }
}

TEST(Writer, ShortAndInterruptedWritesContinueFromTheFirstByteNotAccepted) {
  struct Case {
    const char* what;
    std::deque<long> script;
    std::vector<FakeOutput::Call> calls;
  };
  // In the second case, accepting 1, 5 and 2 bytes moves the offset to 1, 6 and 8, and the emptied
  // script lets the fourth call take the remainder. In the third, the interruption and the zero
  // count leave the offset at 10, so rest(10) is offered three times before 30 more bytes bring it
  // to 40.
  const Case cases[] = {
      {"interrupted twice", {-EINTR, -EINTR}, {rest(0), rest(0), rest(0)}},
      {"short writes", {1, 5, 2}, {rest(0), rest(1), rest(6), rest(8)}},
      {"short, interrupted, nothing accepted",
       {10, -EINTR, 0, 30},
       {rest(0), rest(10), rest(10), rest(10), rest(40)}},
  };
  for (const Case& c : cases) {
    FakeOutput::reset(c.script);
    EXPECT_TRUE(fake.writeAll(message).has_value()) << c.what;
    EXPECT_EQ(FakeOutput::accepted, message) << c.what;
    EXPECT_EQ(FakeOutput::calls, c.calls) << c.what;
  }
}

TEST(Writer, AFailureAfterAShortWriteLeavesTheAcceptedBytes) {
  FakeOutput::reset({7, -ENOSPC});
  EXPECT_EQ(fake.writeAll(message), std::unexpected(Failure::NoSpaceLeft));
  EXPECT_EQ(FakeOutput::accepted, message.substr(0, 7));
  EXPECT_EQ(FakeOutput::calls, (std::vector{rest(0), rest(7)}));
}

// Each message goes out in one write of its own bytes, not a copy of them.
TEST(Writer, PrintWritesEachMessageInOneCall) {
  // Lambdas without captures convert to plain function pointers, so one table can hold both forms
  // of print: a message passed alone and a text passed as the argument of "{s}".
  const std::pair<std::string_view, std::expected<void, Failure> (*)()> cases[] = {
      {messages::confirmation, [] { return fake.print(messages::confirmation); }},
      {messages::greeting, [] { return fake.print(messages::greeting); }},
      {messages::not_implemented, [] { return fake.print(messages::not_implemented); }},
      {messages::keyword_hint, [] { return fake.print(messages::keyword_hint); }},
      {dtypes::describe_str, [] { return fake.print("{s}", dtypes::describe_str); }},
  };
  for (const auto& [text, print] : cases) {
    FakeOutput::reset();
    EXPECT_TRUE(print().has_value());
    EXPECT_EQ(FakeOutput::accepted, text);
    ASSERT_EQ(FakeOutput::calls.size(), 1u);
    EXPECT_EQ(FakeOutput::calls[0].bytes, text.data());
    EXPECT_EQ(FakeOutput::calls[0].count, text.size());
  }
}

// ---- Against real descriptors ----

class Descriptors : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT or a skip as well, so tests can return early without leaking
  // descriptors.
  void TearDown() override {
    for (const int fd : open_) ::close(fd);
  }
  // Hands a negative result back unrecorded, so the caller can wrap open directly and check the
  // value afterwards.
  int keep(int fd) {
    if (fd >= 0) open_.push_back(fd);
    return fd;
  }
  std::array<int, 2> pipe(int flags = 0) {
    std::array<int, 2> ends{};
    EXPECT_EQ(::pipe2(ends.data(), flags), 0);
    keep(ends[0]);
    keep(ends[1]);
    return ends;
  }
  void close(int fd) {
    // Forgotten as well as closed: TearDown would otherwise close the number again, and by then it
    // could belong to another file.
    std::erase(open_, fd);
    ::close(fd);
  }

 private:
  std::vector<int> open_;
};

TEST_F(Descriptors, ADeviceWithNoSpaceGivesNoSpaceLeft) {
  const int fd = keep(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(Writer<>{fd}.writeAll(message), std::unexpected(Failure::NoSpaceLeft));
}

TEST_F(Descriptors, ClosedOrReadOnlyGivesNotOpenForWriting) {
  const int read_only = keep(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  ASSERT_GE(read_only, 0);
  EXPECT_EQ(Writer<>{read_only}.writeAll(message), std::unexpected(Failure::NotOpenForWriting));

  // Not passed to keep, because the test gives up this number itself on the way to writing to it.
  const int closed = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(closed, 0);
  ::close(closed);
  EXPECT_EQ(Writer<>{closed}.writeAll(message), std::unexpected(Failure::NotOpenForWriting));
}

void ignoreSignal(int) {}

TEST_F(Descriptors, APipeWithoutReaderGivesBrokenPipe) {
  struct sigaction quiet {
  }, previous{};
  // A handler that does nothing keeps SIGPIPE from ending the test process, so the write returns
  // EPIPE instead. The previous action is put back before the result is checked.
  quiet.sa_handler = ignoreSignal;
  ASSERT_EQ(::sigaction(SIGPIPE, &quiet, &previous), 0);
  const auto [reader, writer] = pipe();
  close(reader);
  const auto result = Writer<>{writer}.writeAll(message);
  ::sigaction(SIGPIPE, &previous, nullptr);
  EXPECT_EQ(result, std::unexpected(Failure::BrokenPipe));
}

TEST_F(Descriptors, AFullNonBlockingPipeGivesWouldBlock) {
  const auto [reader, writer] = pipe(O_NONBLOCK);
  const std::string chunk(4096, 'x');
  // Nobody reads, so the pipe fills up; O_NONBLOCK makes the write that finds no room return -1
  // instead of waiting forever.
  while (::write(writer, chunk.data(), chunk.size()) > 0) {
  }
  ASSERT_EQ(errno, EAGAIN);
  EXPECT_EQ(Writer<>{writer}.writeAll(message), std::unexpected(Failure::WouldBlock));
}

std::string drain(int fd) {
  std::string got;
  char buf[256];
  // Stops at end of file, which a pipe reports only once every writing end is closed; until then
  // read would wait.
  for (long n; (n = ::read(fd, buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
  return got;
}

// `stdout_` writes on handle 1 itself: point it at a pipe for a moment.
TEST_F(Descriptors, StdoutReachesHandleOneWholeAndOnce) {
  const auto [reader, writer] = pipe(O_CLOEXEC);
  // Text still buffered in stdout would otherwise be flushed into the pipe and mixed with the
  // output under test.
  std::fflush(stdout);
  const int saved = keep(::dup(1));
  ASSERT_GE(saved, 0);
  ASSERT_EQ(::dup2(writer, 1), 1);
  // Results are stored and checked only after handle 1 is restored, since a failure report printed
  // now would go into the pipe. Nothing reads in the meantime, so both texts together must fit in
  // the pipe's buffer.
  const auto confirmation = stdout_.print(messages::confirmation);
  const auto description = stdout_.print("{s}", dtypes::describe_str);
  ::dup2(saved, 1);
  // Restoring handle 1 dropped one writing end and this drops the other, without which drain would
  // never see the end.
  close(writer);
  EXPECT_TRUE(confirmation.has_value());
  EXPECT_TRUE(description.has_value());
  EXPECT_EQ(drain(reader), std::string(messages::confirmation) + std::string(dtypes::describe_str));
}

}  // namespace
}  // namespace dbengine
