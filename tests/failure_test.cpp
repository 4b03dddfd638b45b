/*
 * Pins the two mappings behind an error line: writeFailure turns an errno into a Failure, and name
 * turns that Failure into the text compared here.
 */
#include "dbengine/failure.hpp"

#include <gtest/gtest.h>

#include <utility>

#include "kernel_script.hpp"

namespace dbengine {
namespace {

TEST(Failure, NamesAreSpelledAsTheErrorLineShowsThem) {
  const std::pair<Failure, std::string_view> cases[] = {
      {Failure::OutOfMemory, "OutOfMemory"},
      {Failure::DiskQuota, "DiskQuota"},
      {Failure::FileTooBig, "FileTooBig"},
      {Failure::InputOutput, "InputOutput"},
      {Failure::NoSpaceLeft, "NoSpaceLeft"},
      {Failure::DeviceBusy, "DeviceBusy"},
      {Failure::InvalidArgument, "InvalidArgument"},
      {Failure::AccessDenied, "AccessDenied"},
      {Failure::BrokenPipe, "BrokenPipe"},
      {Failure::NotOpenForWriting, "NotOpenForWriting"},
      {Failure::WouldBlock, "WouldBlock"},
      {Failure::ConnectionResetByPeer, "ConnectionResetByPeer"},
      {Failure::Unexpected, "Unexpected"},
  };
  for (const auto& [failure, spelled] : cases) EXPECT_EQ(name(failure), spelled);
}

TEST(Failure, EveryWriteErrnoHasItsName) {
  // The table is shared with the writer's tests, so a row added there is checked here directly and
  // there through Writer as well.
  for (const auto& [errnum, failure] : testing_kernel::write_failures) {
    EXPECT_EQ(writeFailure(errnum), failure) << errnum;
  }
  // Zero means no error and has no row in the table, yet it must still map to a value, the
  // catch-all.
  EXPECT_EQ(writeFailure(0), Failure::Unexpected);
}

}  // namespace
}  // namespace dbengine
