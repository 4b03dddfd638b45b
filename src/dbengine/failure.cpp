/*
 * Turns a failure into its printed name by using the enumerator's value as an index into a
 * constant table.
 */
#include "dbengine/failure.hpp"

#include <array>

namespace dbengine {
namespace {

// Must follow the enumerators' order; the check below compares only the count, not the order.
constexpr std::array<std::string_view, 13> failure_names{
    "OutOfMemory", "DiskQuota",         "FileTooBig",      "InputOutput",
    "NoSpaceLeft", "DeviceBusy",        "InvalidArgument", "AccessDenied",
    "BrokenPipe",  "NotOpenForWriting", "WouldBlock",      "ConnectionResetByPeer",
    "Unexpected",
};
static_assert(failure_names.size() == static_cast<std::size_t>(Failure::Unexpected) + 1);

}  // namespace

std::string_view name(Failure failure) noexcept {
  return failure_names[static_cast<std::size_t>(failure)];
}

}  // namespace dbengine
