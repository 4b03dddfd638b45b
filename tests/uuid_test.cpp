/*
 * Tests how a version 4 UUID is made from 16 random bytes and how those bytes are obtained. The
 * first two tests check the bit layout, on fixed input and on real draws. The rest pass FakeKernel
 * as a type to UUID::initWith, so its scripts, counters and log are static and must be reset
 * before each run. A successful run is checked twice: the UUID must equal the one built from bytes
 * 0 to 15, and the log must show the exact sequence of calls.
 */
#include "uuid/uuid.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "kernel_script.hpp"

namespace uuid {
namespace {

using Bytes = std::array<std::uint8_t, 16>;

TEST(UUID, FromDrawnSetsOnlyTheVersionAndVariantBits) {
  struct Case {
    std::uint8_t drawn;
    std::uint8_t everywhere_else, byte6, byte8;
  };
  // All zeros shows which bits are forced on, all ones which are forced off: in byte 6, 0xFF keeps
  // its low four bits and becomes 0x4F, and in byte 8 it keeps its low six and becomes 0xBF.
  for (const Case c : {Case{0x00, 0x00, 0x40, 0x80}, Case{0xFF, 0xFF, 0x4F, 0xBF}}) {
    Bytes drawn;
    drawn.fill(c.drawn);
    Bytes expected;
    expected.fill(c.everywhere_else);
    expected[6] = c.byte6;
    expected[8] = c.byte8;
    EXPECT_EQ(UUID::fromDrawn(drawn).bytes, expected) << int{c.drawn};
  }
}

// Over many real draws every identifier carries version 4 and the RFC 4122
// variant, all 122 other bits take both values, and no two are alike.
TEST(UUID, RealDrawsAreVersion4AndRandomInEveryOtherBit) {
  constexpr int draws = 1000;
  // A bit is set in seen_one once some draw had it as 1, and in seen_zero once some draw had it as
  // 0.
  Bytes seen_one{}, seen_zero{};
  std::set<Bytes> distinct;
  for (int i = 0; i < draws; ++i) {
    const UUID u = UUID::init();
    EXPECT_GE(u.bytes[6], 0x40);
    EXPECT_LE(u.bytes[6], 0x4F);
    EXPECT_GE(u.bytes[8], 0x80);
    EXPECT_LE(u.bytes[8], 0xBF);
    for (std::size_t b = 0; b < 16; ++b) {
      seen_one[b] = static_cast<std::uint8_t>(seen_one[b] | u.bytes[b]);
      // The complement is computed as an int, so the cast cuts it back to one byte.
      seen_zero[b] = static_cast<std::uint8_t>(seen_zero[b] | ~u.bytes[b]);
    }
    distinct.insert(u.bytes);
  }
  EXPECT_EQ(distinct.size(), std::size_t{draws});
  for (std::size_t b = 0; b < 16; ++b) {
    // Masks the version and variant bits, which never change and so reach just one of the two
    // accumulators. Byte 6 must give 0x0F and byte 8 0x3F. A random bit would miss one value in
    // all 1000 draws with probability 2^-999, so chance failures can be ignored.
    const std::uint8_t fixed = b == 6 ? 0xF0 : b == 8 ? 0xC0 : 0x00;
    EXPECT_EQ(seen_one[b] & seen_zero[b], 0xFF & ~fixed) << "byte " << b;
  }
}

// A scripted kernel. Each getrandom or read takes the next scripted result:
// a positive count delivers that many bytes (at most the ones asked for), a
// negative value fails with that errno; an empty script delivers everything
// asked for. Delivered bytes count up 0, 1, 2, ... so that a filled buffer
// shows whether every byte came once and in order. Every call is logged.
struct FakeKernel {
  static constexpr int device_fd = 7;

  inline static std::deque<long> getrandom_script, read_script, stderr_script;
  // Like the scripted results, a negative value here is a negated errno.
  inline static long open_result, fstat_result;
  inline static mode_t device_mode;
  inline static std::uint8_t next_byte;
  inline static std::vector<std::string> log;

  // Restores a kernel where everything works: empty scripts, a device that opens, and a character
  // device as its type. A test then changes only what it wants to go wrong.
  static void reset() {
    getrandom_script.clear();
    read_script.clear();
    stderr_script.clear();
    open_result = device_fd;
    fstat_result = 0;
    device_mode = S_IFCHR | 0666;
    next_byte = 0;
    log.clear();
  }

  static long deliver(std::deque<long>& script, void* buf, std::size_t count) {
    const long r = testing_kernel::nextResult(script, count);
    // A failure returns before next_byte moves, so a retried call continues the count without a
    // gap.
    if (r < 0) return r;
    const auto n = static_cast<std::size_t>(r);
    auto* out = static_cast<std::uint8_t*>(buf);
    // The counter is shared by getrandom and read, so bytes from the device carry on where
    // getrandom stopped.
    for (std::size_t i = 0; i < n; ++i) out[i] = next_byte++;
    return static_cast<long>(n);
  }

  static long getrandom(void* buf, std::size_t count, unsigned flags) noexcept {
    // Logs the count asked for, not the count delivered, which lets the expected logs show how
    // many bytes were still missing at each call.
    log.push_back("getrandom " + std::to_string(count) + " flags " + std::to_string(flags));
    return deliver(getrandom_script, buf, count);
  }
  static long open(const char* path, int flags) noexcept {
    log.push_back(std::string("open ") + path + " flags " + std::to_string(flags));
    return open_result;
  }
  static long fstat(int fd, struct stat* st) noexcept {
    log.push_back("fstat " + std::to_string(fd));
    st->st_mode = device_mode;
    return fstat_result;
  }
  static long read(int fd, void* buf, std::size_t count) noexcept {
    log.push_back("read " + std::to_string(fd) + " " + std::to_string(count));
    return deliver(read_script, buf, count);
  }
  static long close(int fd) noexcept {
    log.push_back("close " + std::to_string(fd));
    return 0;
  }
  // Standard error goes to the real one (a death test reads it), after the
  // scripted interruptions and short writes.
  static long write(int fd, const void* buf, std::size_t count) noexcept {
    if (fd == 2 && !stderr_script.empty()) {
      const long r = stderr_script.front();
      stderr_script.pop_front();
      // An interruption writes nothing; the caller has to send the same bytes again.
      if (r < 0) return r;
      count = std::min(count, static_cast<std::size_t>(r));
    }
    const long r = ::write(fd, buf, count);
    // The C library reports failure as -1 with errno set, while callers of this kernel expect the
    // negated errno itself.
    return r < 0 ? -errno : r;
  }
  // Ends the process at once, without running exit handlers or flushing stdio buffers.
  [[noreturn]] static void exit(int status) noexcept { ::_exit(status); }
};

class RandomSource : public ::testing::Test {
 protected:
  void SetUp() override { FakeKernel::reset(); }

  // The UUID expected when the 16 bytes arrive once each and in order, starting from a counter of
  // 0.
  static UUID counted() {
    Bytes drawn;
    for (std::size_t i = 0; i < 16; ++i) drawn[i] = static_cast<std::uint8_t>(i);
    return UUID::fromDrawn(drawn);
  }
  // Must match the text FakeKernel logs, including flags of 0.
  static std::string getrandom(std::size_t count) {
    return "getrandom " + std::to_string(count) + " flags 0";
  }
  static std::string read(std::size_t count) {
    return "read " + std::to_string(FakeKernel::device_fd) + " " + std::to_string(count);
  }
};

TEST_F(RandomSource, OneRequestForAllSixteenBytes) {
  EXPECT_EQ(UUID::initWith<FakeKernel>(), counted());
  // The single entry also proves that the device was never opened.
  EXPECT_EQ(FakeKernel::log, std::vector<std::string>{getrandom(16)});
}

TEST_F(RandomSource, ShortAndInterruptedCallsStillFillEveryByte) {
  const std::string fd = std::to_string(FakeKernel::device_fd);
  const std::string open = "open /dev/urandom flags " + std::to_string(O_RDONLY | O_CLOEXEC);
  struct Case {
    const char* what;
    std::deque<long> getrandom_script, read_script;
    std::vector<std::string> log;
  };
  // Each request asks for what is left: after 5, 1 and 3 bytes the counts run 16, 11, 10, 7, and
  // the exhausted script then delivers the last 7. An EINTR repeats the same count. After ENOSYS
  // the device supplies the remainder, with no further getrandom, and is closed at the end.
  const Case cases[] = {
      {"short getrandom",
       {5, 1, 3},
       {},
       {getrandom(16), getrandom(11), getrandom(10), getrandom(7)}},
      {"interrupted getrandom",
       {-EINTR, 4, -EINTR},
       {},
       {getrandom(16), getrandom(16), getrandom(12), getrandom(12)}},
      {"ENOSYS: the device in its place",
       {-ENOSYS},
       {},
       {getrandom(16), open, "fstat " + fd, read(16), "close " + fd}},
      {"ENOSYS, then short and interrupted reads",
       {-ENOSYS},
       {3, -EINTR, 6},
       {getrandom(16), open, "fstat " + fd, read(16), read(13), read(13), read(7), "close " + fd}},
      {"ENOSYS after a short getrandom: the device fills the rest",
       {6, -ENOSYS},
       {},
       {getrandom(16), getrandom(10), open, "fstat " + fd, read(10), "close " + fd}},
  };
  for (const Case& c : cases) {
    // SetUp runs once per test, not per case; without this the byte counter would start the second
    // case at 16 and the log would keep old entries.
    FakeKernel::reset();
    FakeKernel::getrandom_script = c.getrandom_script;
    FakeKernel::read_script = c.read_script;
    EXPECT_EQ(UUID::initWith<FakeKernel>(), counted()) << c.what;
    EXPECT_EQ(FakeKernel::log, c.log) << c.what;
  }
}

using RandomSourceDeathTest = RandomSource;

// A source that fails ends the process inside UUID::init with the message
// and the failure status; nothing comes back to the caller.
TEST_F(RandomSourceDeathTest, AFailingSourceEndsTheProcessWithTheMessage) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, because the lambdas capture nothing and change only
    // static state.
    void (*arrange)();
  };
  const Case cases[] = {
      {"getrandom EIO", [] { FakeKernel::getrandom_script = {-EIO}; }},
      {"getrandom EFAULT after a short read",
       [] {
         // Four good bytes before the error must not be accepted as a result.
         FakeKernel::getrandom_script = {4, -EFAULT};
       }},
      {"getrandom delivers nothing", [] { FakeKernel::getrandom_script = {0}; }},
      {"device cannot be opened",
       [] {
         // ENOSYS is what leads to the device, so each device case starts with it.
         FakeKernel::getrandom_script = {-ENOSYS};
         FakeKernel::open_result = -ENOENT;
       }},
      {"device cannot be examined",
       [] {
         FakeKernel::getrandom_script = {-ENOSYS};
         FakeKernel::fstat_result = -EIO;
       }},
      {"device is a regular file",
       [] {
         FakeKernel::getrandom_script = {-ENOSYS};
         // Opening and examining both succeed here; only the file type is wrong.
         FakeKernel::device_mode = S_IFREG | 0644;
       }},
      {"device read fails",
       [] {
         FakeKernel::getrandom_script = {-ENOSYS};
         FakeKernel::read_script = {5, -EIO};
       }},
      {"device ends early",
       [] {
         FakeKernel::getrandom_script = {-ENOSYS};
         // A read of 0 means end of file, with 11 of the 16 bytes still missing.
         FakeKernel::read_script = {5, 0};
       }},
      {"message through an interrupted, then short, write",
       [] {
         FakeKernel::getrandom_script = {-EIO};
         // The message must survive a retry and two short writes: "getrandom" goes out as 9 bytes,
         // "(" as 1, and the rest in one piece.
         FakeKernel::stderr_script = {-EINTR, 9, 1};
       }},
  };
  for (const Case& c : cases) {
    FakeKernel::reset();
    c.arrange();
    // The statement runs in a child process, whose exit status and standard error are checked. The
    // pattern is anchored at both ends, so a cut or repeated message fails.
    EXPECT_EXIT((void)UUID::initWith<FakeKernel>(),
                ::testing::ExitedWithCode(entropy_failure_status),
                "^getrandom\\(\\) failed to provide entropy\n$")
        << c.what;
  }
  // A status of 0 would look like success to the parent process.
  static_assert(entropy_failure_status != 0);
}

}  // namespace
}  // namespace uuid
