// The core's teardown on a started game: every interface it holds goes with
// it, and it answers how the sprite library's release went.
#include <gtest/gtest.h>

#include "scene/Interface.h"
#include "tests/gameboot/HeadlessGame.h"

namespace gameboot {
namespace {

// Says when it is deleted.
class WatchedInterface : public CInterface {
 public:
  explicit WatchedInterface(bool& deleted) : CInterface(640, 480), m_deleted(deleted) {}
  ~WatchedInterface() override { m_deleted = true; }

 private:
  bool& m_deleted;
};

class CoreDestroy : public SampleGame {
 protected:
  void SetUp() override {
    SampleGame::SetUp();
    ASSERT_TRUE(Boot()) << Game().GetCreateError();
    RunFrames(2);
  }
};

TEST_F(CoreDestroy, DeletesACurrentInterfaceThatIsNotTheMainOneAndTheMainOne) {
  bool deleted = false;
  Game().SetInterface(new WatchedInterface(deleted));
  Game().CCore::Destroy();
  EXPECT_TRUE(deleted);
  EXPECT_EQ(Game().GetCurInterface(), nullptr);
  EXPECT_EQ(Game().GetMainInterface(), nullptr);
}

TEST_F(CoreDestroy, AnswersTheSpriteLibrarysRelease) {
  EXPECT_TRUE(Game().CCore::Destroy());
  EXPECT_FALSE(Game().CCore::Destroy()) << "the library was released already";
}

}  // namespace
}  // namespace gameboot
