// The process start: makes a write to a pipe whose reader has gone fail
// instead of ending the process, runs the engine once and turns the way the
// run ended into the report on standard error and the exit status.

#include <signal.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <utility>
#include <variant>

#include "dbengine/dbengine.hpp"
#include "dbengine/stdout.hpp"
#include "os/syscalls.hpp"

namespace {

using Sys = os::Linux;

// The exit statuses besides 0 for a run that answered. The entropy failure
// ends the process with uuid::entropy_failure_status from inside the run.
constexpr int status_failure = 1;
constexpr int status_missing_query = 2;
constexpr int status_unknown_char = 3;

constexpr std::string_view usage = "usage: dbengine QUERY\n";

// Room for the longest report, the error line with "ConnectionResetByPeer"
// (29 bytes), and to spare.
using Line = std::array<char, 64>;

// Writes `parts` on standard error as one line, put together first so that it
// normally goes out in a single write(2). A failure to write it changes
// nothing: the status says what happened.
template <std::size_t N>
void report(const std::array<std::string_view, N>& parts) noexcept {
  Line line;
  std::size_t size = 0;
  for (const std::string_view part : parts) {
    const std::size_t room = std::min(part.size(), line.size() - size);
    std::copy_n(part.data(), room, line.data() + size);
    size += room;
  }
  static_cast<void>(dbengine::Writer<Sys>{2}.writeAll({line.data(), size}));
}

// The report and the status for each way a run can end without its answer.
struct Report {
  int operator()(dbengine::Failure failure) const noexcept {
    report(std::array<std::string_view, 3>{"error: ", dbengine::name(failure), "\n"});
    return status_failure;
  }
  int operator()(dbengine::Refusal refusal) const noexcept {
    switch (refusal) {
      case dbengine::Refusal::missing_query:
        report(std::array<std::string_view, 1>{usage});
        return status_missing_query;
      case dbengine::Refusal::unknown_char:
        report(std::array<std::string_view, 2>{tokenizers::UnknownChar::message, "\n"});
        return status_unknown_char;
    }
    std::unreachable();
  }
};

void ignoreSignal(int) {}

}  // namespace

int main(int argc, char** argv) {
  struct sigaction ignore {};
  ignore.sa_handler = ignoreSignal;
  sigemptyset(&ignore.sa_mask);
  static_cast<void>(Sys::sigaction(SIGPIPE, &ignore, nullptr));

  const auto ran = dbengine::main(argc, argv);
  return ran ? 0 : std::visit(Report{}, ran.error());
}
