/*
 * Tests two core helpers directly, without going through the core: the command queue with the
 * modules it keeps, and the holder of sound managers. The fake modules report their deletion to
 * the shared call log, so ownership and order are compared as text. The sound managers' boolean
 * results show whether an address was still registered.
 */
#include <gtest/gtest.h>

#include <memory>

#include "CoreFakes.h"
#include "core/CoreCommandQueue.h"
#include "core/SoundManagers.h"
#include "sound/SoundManagerEx.h"

namespace coretest {
namespace {

using CorePartsTest = CoreTest;
using Strings = std::vector<std::string>;

// The frame takes the save thumbnail when a module start or a video is
// still to come: a command the stopped pass already ran must not count.
TEST_F(CorePartsTest, OnlyCommandsNotRunYetArePending) {
  CCoreCommandQueue queue;
  queue.Add(CCoreCommand::kPlayVideo, {});
  queue.Add(CCoreCommand::kLoadLevel, {});
  // Returning false stops the pass after the video command has run, so the level load behind it
  // stays queued.
  queue.Run([](const CCoreCommand& command) { return command.GetCode() != CCoreCommand::kPlayVideo; });
  EXPECT_FALSE(queue.IsPending(CCoreCommand::kPlayVideo)) << "ran before the pass stopped";
  EXPECT_TRUE(queue.IsPending(CCoreCommand::kLoadLevel));
  EXPECT_EQ(queue.GetPendingCount(), 1u);
  queue.Run([](const CCoreCommand&) { return true; });
  EXPECT_FALSE(queue.IsPending(CCoreCommand::kLoadLevel));
  EXPECT_EQ(queue.GetPendingCount(), 0u);
}

TEST_F(CorePartsTest, AKeptModuleIsHandedOverOnceAndTheRestGoWithTheQueue) {
  CCoreCommandQueue queue;
  const std::string first = queue.KeepModule(std::make_unique<FakeModule>("first"));
  queue.KeepModule(std::make_unique<FakeModule>("second"));
  queue.KeepModule(std::make_unique<FakeModule>("third"));
  EXPECT_EQ(queue.TakeModule(first + " "), nullptr) << "a handle is the whole text";
  std::unique_ptr<CScriptObject> taken = queue.TakeModule(first);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(static_cast<FakeModule&>(*taken).Id(), "first");
  EXPECT_EQ(queue.TakeModule(first), nullptr) << "handed over once";
  // The first module now belongs to the local pointer, so clearing the queue deletes just the
  // other two.
  queue.Clear();
  EXPECT_EQ(Calls(), (Strings{"second:delete", "third:delete"})) << "in the order they were queued";
}

// A replaced own manager is deleted: left registered, a volume change would
// reach freed memory.
TEST_F(CorePartsTest, TheOwnSoundManagerLeavesTheRegistryWithItsReplacement) {
  CSoundManagers managers;
  auto first = std::make_unique<CSoundManagerEx>();
  CSoundManagerEx* firstAddress = first.get();
  managers.SetOwn(std::move(first));
  // The second manager is built before the first is deleted, so the two cannot share an address
  // and the next check is meaningful.
  managers.SetOwn(std::make_unique<CSoundManagerEx>());
  EXPECT_FALSE(managers.UnRegister(firstAddress));
  EXPECT_TRUE(managers.UnRegister(managers.GetOwn()));
  // Registered again so that DeleteOwn has an entry to remove.
  managers.Register(managers.GetOwn());
  CSoundManagerEx* secondAddress = managers.GetOwn();
  managers.DeleteOwn();
  EXPECT_EQ(managers.GetOwn(), nullptr);
  EXPECT_FALSE(managers.UnRegister(secondAddress)) << "deleted and unregistered together";
}

}  // namespace
}  // namespace coretest
