/*
 * Checks a lock file that one process at a time can hold, asking for it both from this process and
 * from a forked child. The child's answer comes back as its exit code, since nothing it writes to
 * its own memory after the fork is seen here. Each test works in a folder of its own, so neither
 * depends on what the other left.
 */
#include "platform/system/InstanceLock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/TestFolder.h"

namespace {

using Outcome = plat::CInstanceLock::Outcome;

// What another process finds when it asks for the lock: its exit code is the
// outcome, 9 when it took the lock, naming this process as the holder.
int OutcomeInAnotherProcess(const std::filesystem::path& file) {
  // Taken before the fork, because getpid() in the child would give the child's own number.
  const std::string expectedHolder = std::to_string(getpid());
  const pid_t child = fork();
  if (child == 0) {
    Outcome outcome = Outcome::Failed;
    std::string reason;
    const auto lock = plat::CInstanceLock::Acquire(file, outcome, reason);
    if (outcome == Outcome::HeldElsewhere && reason != expectedHolder) _exit(8);
    // _exit ends the child without running the test program's exit handlers a second time.
    _exit(static_cast<int>(outcome));
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal has no exit code; -1 matches none, as exit codes run from 0 to 255.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(InstanceLock, OneProcessAtATimeHoldsItUntilItLetsGo) {
  TestFolder folder;
  const auto file = folder / "userdata" / "instance.lock";
  Outcome outcome = Outcome::Failed;
  std::string reason;
  auto lock = plat::CInstanceLock::Acquire(file, outcome, reason);
  ASSERT_NE(lock, nullptr) << reason;
  EXPECT_EQ(outcome, Outcome::Held);
  EXPECT_EQ(folder.Read("userdata/instance.lock"), std::to_string(getpid()) + "\n") << "the folder is made";

  EXPECT_EQ(OutcomeInAnotherProcess(file), static_cast<int>(Outcome::HeldElsewhere));
  EXPECT_EQ(plat::CInstanceLock::Acquire(file, outcome, reason), nullptr) << "a second ask of this process too";
  EXPECT_EQ(outcome, Outcome::HeldElsewhere);

  lock.reset();
  EXPECT_EQ(OutcomeInAnotherProcess(file), static_cast<int>(Outcome::Held)) << "let go, it is free";
}

TEST(InstanceLock, ALinkInPlaceOfTheLockFileIsRefused) {
  TestFolder folder;
  const auto other = folder.Write("other", "kept");
  std::filesystem::create_symlink(other, folder / "instance.lock");
  // Starts as Held so that the Failed expected below must come from the call.
  Outcome outcome = Outcome::Held;
  std::string reason;
  EXPECT_EQ(plat::CInstanceLock::Acquire(folder / "instance.lock", outcome, reason), nullptr);
  EXPECT_EQ(outcome, Outcome::Failed);
  EXPECT_FALSE(reason.empty());
  EXPECT_EQ(folder.Read("other"), "kept");
}

}  // namespace
