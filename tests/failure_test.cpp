#include "dbengine/failure.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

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
  const std::pair<int, Failure> cases[] = {
      {EDQUOT, Failure::DiskQuota},
      {EFBIG, Failure::FileTooBig},
      {EIO, Failure::InputOutput},
      {ENOSPC, Failure::NoSpaceLeft},
      {EBUSY, Failure::DeviceBusy},
      {EINVAL, Failure::InvalidArgument},
      {EPERM, Failure::AccessDenied},
      {EPIPE, Failure::BrokenPipe},
      {EBADF, Failure::NotOpenForWriting},
      {EAGAIN, Failure::WouldBlock},
      {ECONNRESET, Failure::ConnectionResetByPeer},
      // Codes the table does not name.
      {EACCES, Failure::Unexpected},
      {EFAULT, Failure::Unexpected},
      {EDESTADDRREQ, Failure::Unexpected},
      {0, Failure::Unexpected},
  };
  for (const auto& [errnum, failure] : cases) EXPECT_EQ(writeFailure(errnum), failure) << errnum;
}

}  // namespace
}  // namespace dbengine
