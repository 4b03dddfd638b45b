/*
 * Runs the store that maps a type name to a list of records through registration, lookup, the
 * startup check and memory shortage. Tests build a Storage on a TestResource, which counts
 * allocations and can be told to fail at a chosen one, and output goes through a writer whose text
 * lands in the static CaptureSys. Where leftovers matter, the Storage lives in an inner block, so
 * that its destructor has run before the outstanding count is read. Registration comes before
 * lookups that expect a list and before the startup check.
 */
#include "dbengine/storage.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "dbengine/messages.hpp"
#include "dbengine/stdout.hpp"
#include "dtypes/dtypes.hpp"
#include "engine_test_support.hpp"

namespace dbengine {
namespace {

using testing::CaptureSys;
using testing::TestResource;

constexpr Writer<CaptureSys> captured{1};

class StorageTest : public ::testing::Test {
 protected:
  // CaptureSys keeps its record in static members, so without this the output of one test would
  // show up in the assertions of the next.
  void SetUp() override { CaptureSys::reset(); }
  TestResource resource;
};

TEST_F(StorageTest, CreatingTakesNoMemoryAndRegistrationGivesTwoListsOfTheirOwn) {
  {
    Storage storage = Storage::init(resource);
    // The failure sweep below numbers allocations from the first put, which holds only as long as
    // init itself takes none.
    EXPECT_EQ(resource.allocations(), 0u);
    ASSERT_TRUE(storage.registerSchema());

    TypesList* users = storage.get("User");
    TypesList* messages = storage.get("Message");
    ASSERT_NE(users, nullptr);
    ASSERT_NE(messages, nullptr);
    EXPECT_NE(users, messages);
    EXPECT_TRUE(users->empty());
    EXPECT_TRUE(messages->empty());

    // What one look-up appends, the next look-up sees; the other list does not.
    dtypes::User someone{};
    ASSERT_NO_THROW(users->push_back(dtypes::Types(someone)));
    EXPECT_EQ(storage.get("User")->size(), 1u);
    EXPECT_TRUE(storage.get("Message")->empty());
  }
  EXPECT_EQ(resource.outstanding(), 0u);
  EXPECT_EQ(CaptureSys::written, "");
}

TEST_F(StorageTest, GetMatchesTheExactBytesWhereverTheyLie) {
  Storage storage = Storage::init(resource);
  ASSERT_TRUE(storage.registerSchema());

  for (const std::string_view absent : {"user", "USER", "uSER", "Users", "Use", "", "User\n",
                                        " User", "Messages", "Messag", "message"}) {
    EXPECT_EQ(storage.get(absent), nullptr) << '"' << absent << '"';
  }

  const std::string user_elsewhere = "User";
  const std::string message_elsewhere = "xMessagex";
  // Guards the test itself: if both views began at the same address, a lookup that compared
  // pointers would pass as well.
  ASSERT_NE(user_elsewhere.data(), dtypes::struct_name_list[0].data());
  EXPECT_EQ(storage.get(user_elsewhere), storage.get(dtypes::struct_name_list[0]));
  // The view covers the seven bytes "Message" and is followed by an x instead of a zero byte, so
  // the lookup has to go by length.
  EXPECT_EQ(storage.get(std::string_view(message_elsewhere).substr(1, 7)),
            storage.get(dtypes::struct_name_list[1]));
  // Two null results would also satisfy the User comparison above.
  EXPECT_NE(storage.get(user_elsewhere), nullptr);
}

TEST_F(StorageTest, StartupCheckStoresTheVeryRecordAndConfirmsItOnce) {
  dtypes::User quelby{};
  std::optional<dtypes::User> before_release;
  {
    Storage storage = Storage::init(resource);
    ASSERT_TRUE(storage.registerSchema());
    ASSERT_TRUE(storage.startupCheck(quelby, captured));

    EXPECT_EQ(CaptureSys::written, messages::confirmation);
    EXPECT_EQ(CaptureSys::calls, 1u);
    EXPECT_EQ(quelby.name, "Quelby");
    // Compares addresses, not text: the record's views must point at the sample constants
    // themselves, not at copies.
    EXPECT_EQ(quelby.name.data(), sample_name.data());
    EXPECT_EQ(quelby.email.data(), sample_email.data());

    const TypesList* users = storage.get("User");
    ASSERT_EQ(users->size(), 1u);
    ASSERT_EQ((*users)[0].tag(), dtypes::Types::Tag::User);
    // The list entry refers to the caller's object, so the record has to outlive the store; here
    // it is declared before the block that holds the store.
    EXPECT_EQ(&(*users)[0].user(), &quelby);
    EXPECT_EQ(&storage.get("User")->at(0).user(), &(*users)[0].user());  // read twice, same
    EXPECT_TRUE(storage.get("Message")->empty());
    before_release = quelby;
  }
  EXPECT_EQ(resource.outstanding(), 0u);
  // The store never owned the record: it is untouched by the release.
  EXPECT_EQ(quelby.name.data(), before_release->name.data());
  EXPECT_EQ(quelby.email.data(), before_release->email.data());
  EXPECT_EQ(quelby.id, before_release->id);
}

// How many allocations each step makes, measured on a resource that never
// runs out, so the table below reaches every one of them whatever the
// containers' growth policy is.
struct Counts {
  // Running total after the first put.
  std::size_t first_put;
  // Running total after both puts, so it includes first_put.
  std::size_t registration;
  // Allocations of the startup check alone, without those of registration.
  std::size_t check;
};

// Makes the two puts by hand instead of calling registerSchema, because the count between them is
// needed. It returns a value, so the fatal ASSERT macros cannot be used here. The check leaves its
// confirmation in CaptureSys, which the caller clears at the top of each round.
Counts countAllocations() {
  TestResource counting;
  Counts counts{};
  Storage storage = Storage::init(counting);
  EXPECT_TRUE(storage.put(dtypes::struct_name_list[0], TypesList(&counting)));
  counts.first_put = counting.allocations();
  EXPECT_TRUE(storage.put(dtypes::struct_name_list[1], TypesList(&counting)));
  counts.registration = counting.allocations();
  dtypes::User quelby{};
  EXPECT_TRUE(storage.startupCheck(quelby, captured));
  counts.check = counting.allocations() - counts.registration;
  return counts;
}

TEST_F(StorageTest, RunningOutOfMemoryAtAnyAllocationComesBackAsAValue) {
  const Counts counts = countAllocations();
  ASSERT_GE(counts.first_put, 1u);
  ASSERT_GT(counts.registration, counts.first_put);
  ASSERT_EQ(counts.check, 1u);  // the one append

  // With counts of, say, 1, 2 and 1, round 1 fails the first put, round 2 the second and round 3
  // the append.
  for (std::size_t fail_at = 1; fail_at <= counts.registration + counts.check; ++fail_at) {
    SCOPED_TRACE(fail_at);
    CaptureSys::reset();
    TestResource failing(fail_at);
    dtypes::User quelby{};
    {
      Storage storage = Storage::init(failing);
      const auto registered = storage.registerSchema();
      if (fail_at <= counts.registration) {
        ASSERT_FALSE(registered);
        EXPECT_EQ(registered.error(), Failure::OutOfMemory);
        // The failing put left the store unchanged; the name before it stays.
        EXPECT_EQ(storage.get("Message"), nullptr);
        // A later failure hits the second put, when the first name is already registered with its
        // empty list.
        if (fail_at <= counts.first_put) {
          EXPECT_EQ(storage.get("User"), nullptr);
        } else {
          ASSERT_NE(storage.get("User"), nullptr);
          EXPECT_TRUE(storage.get("User")->empty());
        }
      } else {
        ASSERT_TRUE(registered);
        const auto checked = storage.startupCheck(quelby, captured);
        ASSERT_FALSE(checked);
        EXPECT_EQ(checked.error(), Failure::OutOfMemory);
        EXPECT_TRUE(storage.get("User")->empty());
        EXPECT_TRUE(storage.get("Message")->empty());
      }
    }
    EXPECT_EQ(CaptureSys::written, "");
    // The confirmation is written only after the append, so a failed append must not reach the
    // writer at all.
    EXPECT_EQ(CaptureSys::calls, 0u);
    EXPECT_EQ(failing.outstanding(), 0u);
  }
}

TEST_F(StorageTest, AFailedConfirmationLineIsTheCheckFailure) {
  // Replaces the plain reset of SetUp with one that makes the write fail with EPIPE, which has to
  // come back as BrokenPipe.
  CaptureSys::reset(1, EPIPE);
  dtypes::User quelby{};
  {
    Storage storage = Storage::init(resource);
    ASSERT_TRUE(storage.registerSchema());
    const auto checked = storage.startupCheck(quelby, captured);
    ASSERT_FALSE(checked);
    EXPECT_EQ(checked.error(), Failure::BrokenPipe);
    EXPECT_EQ(storage.get("User")->size(), 1u);  // stored before the write
  }
  EXPECT_EQ(CaptureSys::written, "");
  EXPECT_EQ(resource.outstanding(), 0u);
}

}  // namespace
}  // namespace dbengine
