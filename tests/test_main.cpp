// The tests' main: each test starts in a fresh private home (saved progress,
// caches), so none can read, set aside or overwrite the developer's, and
// none sees what an earlier test left. Done here so no test has to remember.
#include <gtest/gtest.h>

#include "private_home.h"

namespace {

class FreshHomePerTest : public ::testing::EmptyTestEventListener {
 public:
  explicit FreshHomePerTest(testing_world::PrivateHome& home) : home_(home) {}
  void OnTestStart(const ::testing::TestInfo&) override { home_.Next(); }

 private:
  testing_world::PrivateHome& home_;
};

}  // namespace

int main(int argc, char** argv) {
  testing_world::PrivateHome home;  // also for what runs before the first test
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshHomePerTest(home));
  return RUN_ALL_TESTS();
}
