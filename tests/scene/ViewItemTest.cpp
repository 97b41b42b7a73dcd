// The kinds of view and zone records a level stream holds: what their
// loaders read, and what their creaters make for a scene.
#include "scene/ViewItem.h"

#include <gtest/gtest.h>

#include <memory>

#include "scene/FixedViewItem.h"
#include "scene/LevelStream.h"
#include "scene/ZoneItem.h"
#include "tests/JpegMaker.h"
#include "tests/scene/SceneItemFixture.h"

namespace scenetest {
namespace {

// Feeds hand-built level records to the registered kind loaders, then checks the data they return
// and the items made from it. A record passes through CItem::Create, which fills an ItemLoadRecord
// with the kind's name, its data and, for views, a creater that turns the data into an item. The
// record's data is released through the destroyer for its kind, after any item that points to it
// is gone. Other tests call the fixed view directly to check its scene, cursor and picture.
constexpr uint32_t kSentinel = 0xC0FFEE;

class KindLoaderTest : public SceneItemFixture {
 protected:
  // Reads one item record followed by the sentinel: the loader must stop
  // exactly at the end of its data.
  void ReadRecord(const LevelBytes& record, ItemLoadRecord& out) {
    // The sentinel goes on a copy, so the caller's record stays as built.
    LevelBytes stream = record;
    stream.U32(kSentinel);
    const int handle = Open(stream);
    // A failed assertion here leaves just this helper, not the test, so callers check the data
    // pointer again before reading through it.
    ASSERT_TRUE(CItem::Create(handle, out)) << out.kindName;
    uint32_t next = 0;
    EXPECT_TRUE(LevelStream::ReadU32(handle, next));
    EXPECT_EQ(next, kSentinel) << out.kindName << " read past or short of its data";
    core->GetFileManager().Close(handle);
  }
  // The destroyer is chosen by kind name, so the record must still hold the name it was loaded
  // with.
  void Free(ItemLoadRecord& record) { CItem::Destroyer(record.kindName, record.data, nullptr); }
};

TEST_F(KindLoaderTest, CoreRegistersTheThreeKindsOnceUnderTheirExactNames) {
  for (const char* kind : {"CFixedViewItem", "CZoneItem", "CViewItem"}) {
    EXPECT_TRUE(CItem::IsLoaderRegistered(kind)) << kind;
  }
  // Kind names are matched with case, so the lower-case spelling is unknown.
  EXPECT_FALSE(CItem::IsLoaderRegistered("czoneitem"));
  EXPECT_FALSE(core->InitialisalizeLoader()) << "a second registration is refused";
  EXPECT_TRUE(log.Contains("Erreur( CCore \\ InitialisalizeLoader ) : Erreur initialisation loader CFixedView. !"));
}

TEST_F(KindLoaderTest, ZoneLoaderReadsTheVideoAndViewOnlyWithTheSequenceFlag) {
  LevelBytes data;
  data.Str("Door");
  // Each coordinate has its own value, so a shifted or swapped read shows. Halves are exact in a
  // float, which lets 0.5 and 11.5 be compared for equality.
  for (int i = 0; i < 12; ++i) data.F32(float(i) + 0.5f);
  // The zero flag ends this record. A loader that went on to read a video name would eat into the
  // sentinel that follows.
  data.Str("Level1").Str("unknow").Str("Hall").U8(0);
  ItemLoadRecord plain;
  ReadRecord(LevelBytes().Item("Door", "CZoneItem", data), plain);
  const auto* zone = static_cast<const ZoneLoadData*>(plain.data);
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->zoneName, "Door");
  EXPECT_EQ(zone->points[0], 0.5f);
  EXPECT_EQ(zone->points[11], 11.5f);
  EXPECT_EQ(zone->targetLevel, "Level1");
  EXPECT_EQ(zone->targetDecor, "unknow");
  EXPECT_EQ(zone->targetScene, "Hall");
  EXPECT_EQ(zone->transitionVideo, "");
  EXPECT_EQ(zone->targetView, "");
  Free(plain);

  LevelBytes sequenced;
  sequenced.Str("Lift");
  for (int i = 0; i < 12; ++i) sequenced.F32(0);
  // The flag is 3 rather than 1 to show that its value is kept as read, not reduced to true or
  // false.
  sequenced.Str("").Str("Tower").Str("Top").U8(3).Str("vid\\lift.yvm").Str("Up");
  ItemLoadRecord withSequence;
  ReadRecord(LevelBytes().Item("Lift", "CZoneItem", sequenced), withSequence);
  zone = static_cast<const ZoneLoadData*>(withSequence.data);
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->sequence, 3);
  EXPECT_EQ(zone->transitionVideo, "vid\\lift.yvm");
  EXPECT_EQ(zone->targetView, "Up");
  Free(withSequence);
}

TEST_F(KindLoaderTest, ViewAndFixedViewLoadersReadTheirFields) {
  LevelBytes view;
  // Four rotation values come first, then three for the position and one for the field of view, so
  // 0.9 lands in rotation[3] and 3 in position[2].
  view.Str("North").F32(0.1f).F32(0.2f).F32(0.3f).F32(0.9f).F32(1).F32(2).F32(3).F32(1.25f);
  ItemLoadRecord viewRecord;
  ReadRecord(LevelBytes().Item("North", "CViewItem", view), viewRecord);
  const auto* viewData = static_cast<const ViewLoadData*>(viewRecord.data);
  ASSERT_NE(viewData, nullptr);
  EXPECT_EQ(viewData->viewName, "North");
  EXPECT_EQ(viewData->rotation[3], 0.9f);
  EXPECT_EQ(viewData->position[2], 3.0f);
  EXPECT_EQ(viewData->fieldOfView, 1.25f);

  std::unique_ptr<CItem> item(viewRecord.creater(viewRecord.data, nullptr));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetKind(), kItemView);
  EXPECT_EQ(item->GetName(), "North");
  // The item holds a pointer to the record's own data, not a copy of it.
  EXPECT_EQ(static_cast<CViewItem*>(item.get())->GetData(), viewData);
  EXPECT_EQ(item->GetScriptHandle(), -1);
  // The item must go before the record is freed, or it would be left pointing at released data.
  item.reset();
  Free(viewRecord);

  ItemLoadRecord fixed;
  ReadRecord(LevelBytes().Item("Hall", "CFixedViewItem", LevelBytes().Str("Hall").Str("jpg\\hall.jpg")), fixed);
  const auto* fixedData = static_cast<const FixedViewLoadData*>(fixed.data);
  ASSERT_NE(fixedData, nullptr);
  EXPECT_EQ(fixedData->viewName, "Hall");
  EXPECT_EQ(fixedData->picture, "jpg\\hall.jpg");
  Free(fixed);
}

TEST_F(KindLoaderTest, ShortDataFailsTheRecordAndLeavesNoData) {
  struct Case {
    const char* kind;
    LevelBytes data;
  } cases[] = {
      {"CZoneItem", LevelBytes().Str("Door").F32(1).F32(2)},
      {"CZoneItem", [] {
         // This zone sets the sequence flag and gives the video but stops before the view name, so
         // it fails on the very last field.
         LevelBytes zone;
         zone.Str("Lift");
         for (int i = 0; i < 12; ++i) zone.F32(0);
         return zone.Str("").Str("D").Str("S").U8(1).Str("vid\\lift.yvm");
       }()},
      {"CViewItem", LevelBytes().Str("North").F32(0).F32(0)},
      {"CFixedViewItem", LevelBytes().Str("Hall")},
      {"CFixedViewItem", LevelBytes().Str("Hall").U32(0x7FFFFFFF)},
  };
  for (const Case& c : cases) {
    ItemLoadRecord record;
    // No sentinel is added here, so a loader that wants more finds the end of the stream instead
    // of stray bytes.
    const int handle = Open(LevelBytes().Item("X", c.kind, c.data));
    EXPECT_FALSE(CItem::Create(handle, record)) << c.kind;
    EXPECT_EQ(record.data, nullptr) << c.kind;
    core->GetFileManager().Close(handle);
  }
}

TEST_F(KindLoaderTest, FixedViewBecomesTheScenesViewAndPutsBackTheNeutralCursor) {
  TestScene scene(-1);
  FixedViewLoadData data{"Hall", "jpg\\hall.jpg"};
  // The item is declared after the scene and the data, so it is destroyed before both of them.
  std::unique_ptr<CItem> item(CFixedViewItem::Creater(&data, &scene));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(scene.GetViewItem(), item.get());
  EXPECT_EQ(item->GetKind(), kItemFixedView);
  EXPECT_EQ(item->GetNotifyData(), &scene);
  EXPECT_FALSE(item->HitTest(0, 0));
  
  // Slot 9 is set first so that the change to 8 can come from nothing but the update.
  core->SetCursor(9);
  item->Update(100);
  EXPECT_EQ(core->GetCurCursorSlot(), 8);
  EXPECT_FALSE(core->GetCursorState().IsChanged()) << "a zone may still choose";
}

TEST_F(KindLoaderTest, FixedViewShowsItsPictureReloadsItAndSurvivesAMissingOne) {
  const auto jpeg = [](int width, int height) {
    const std::vector<uint8_t> bytes = MakeJpeg(width, height, [](int, int) { return 0x336699u; });
    return std::string(bytes.begin(), bytes.end());
  };
  // The file is stored in capitals with a slash but requested in lower case with a backslash, so
  // the lookup has to accept both differences.
  Put("JPG/HALL.JPG", jpeg(8, 4));
  CFixedViewItem view;
  ASSERT_TRUE(view.Create("Hall", "jpg\\hall.jpg", 0, 0, 640, 480));
  EXPECT_EQ(view.GetPicture().GetName(), "Background");
  EXPECT_TRUE(view.GetPicture().IsLoaded());
  EXPECT_EQ(view.GetPicture().GetPictureWidth(), 8);

  // The new picture has another width, which shows whether Refresh read the file again or kept the
  // old pixels.
  Put("JPG/HALL.JPG", jpeg(16, 8));
  view.Refresh();
  EXPECT_EQ(view.GetPicture().GetPictureWidth(), 16) << "a display rebuild reads the picture again";

  CFixedViewItem lost;
  // A missing picture is logged but does not fail Create, so callers must ask the picture itself
  // whether it loaded.
  EXPECT_TRUE(lost.Create("Cellar", "jpg\\cellar.jpg", 0, 0, 640, 480)) << "the view stays";
  EXPECT_FALSE(lost.GetPicture().IsLoaded());
  EXPECT_TRUE(log.Contains("Erreur( CJpegItem \\ Create ) : Erreur lecture image de fond !"));
}

}  // namespace
}  // namespace scenetest
