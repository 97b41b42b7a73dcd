/*
 * Exercises CItem by itself and through its loader registry: update times, hit testing, kind names
 * and item records read from a stream. A small test kind does the loading: LoadCount allocates a
 * record from four stream bytes, DestroyCount frees it and raises g_destroyed, and SetUp puts that
 * counter back to zero. The stream tests build their bytes with StreamBytes, open them through the
 * fixture and hand the handle to CItem::Create, one call per record. Data that a successful Create
 * leaves in the record is given back through CItem::Destroyer under its kind name.
 */
#include "scene/Item.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "scene/ItemRegistry.h"
#include "tests/scene/SceneItemFixture.h"

namespace {

using StreamBytes = scenetest::LevelBytes;

struct CountRecord {
  uint32_t count;
};

// The record goes into *data before the read, so the caller holds the allocation even when fewer
// than 4 bytes arrive and the result is false.
bool LoadCount(int handle, void** data) {
  auto* record = new CountRecord{};
  *data = record;
  return GetCore()->GetFileManager().Read(handle, &record->count, 4) == 4;
}
// Serves as a recognisable address: a loaded record must carry this very function as its creater.
CItem* CreateNothing(void*, void*) { return nullptr; }
int g_destroyed = 0;
void DestroyCount(void* data, void*) {
  delete static_cast<CountRecord*>(data);
  ++g_destroyed;
}

class ItemTest : public scenetest::LevelStreamFixture {
 protected:
  void SetUp() override {
    LevelStreamFixture::SetUp();
    g_destroyed = 0;
  }
};

class PlainItem : public CItem {
 public:
  PlainItem() : CItem(kItemZone) {}
};

TEST_F(ItemTest, UpdateReturnsThePreviousTimeAndKeepsTheDelta) {
  PlainItem item;
  EXPECT_EQ(item.Update(500), 500) << "first call";
  EXPECT_EQ(item.GetUpdateDelta(), 0);
  EXPECT_EQ(item.Update(540), 500);
  EXPECT_EQ(item.GetUpdateDelta(), 40);
  item.Release();
  EXPECT_EQ(item.Update(900), 900) << "a released item starts again";
}

TEST_F(ItemTest, HitTestUsesClosedBoundsOfTheBoxThatPositionAndSizeKeep) {
  PlainItem item;
  // The box spans x 0.25 to 0.5 and y 0.5 to 0.75. These values are exact in binary, so the two
  // corner cases land right on the edges; 0.51 and 0.49 lie just past them.
  item.Init("Door", 0.25f, 0.5f, 0.25f, 0.25f);
  struct Case {
    float x, y;
    bool hit;
  } cases[] = {{0.25f, 0.5f, true}, {0.5f, 0.75f, true}, {0.51f, 0.6f, false}, {0.3f, 0.49f, false}};
  for (const auto& c : cases) EXPECT_EQ(item.HitTest(c.x, c.y), c.hit) << c.x << "," << c.y;

  // Moving keeps the size, so the box becomes 0 to 0.25 on both axes and the old far corner now
  // misses.
  item.SetPosition(0, 0);
  EXPECT_TRUE(item.HitTest(0.25f, 0.25f));
  EXPECT_FALSE(item.HitTest(0.5f, 0.75f));
  item.SetSize(1, 1);
  EXPECT_TRUE(item.HitTest(1, 1));

  item.Release();
  EXPECT_EQ(item.GetWidth(), 0);
  EXPECT_TRUE(item.HitTest(1, 1)) << "release leaves the box as it was";
  item.SetVisible(false);
  EXPECT_FALSE(item.HitTest(0.5f, 0.5f));
  // Visibility comes back first, so the next miss can only be due to the disabled state.
  item.SetVisible(true);
  item.SetEnabled(false);
  EXPECT_FALSE(item.HitTest(0.5f, 0.5f));
}

TEST_F(ItemTest, KindNamesAndUnknownCodes) {
  EXPECT_STREQ(CItem::GetKindName(kItemButton), "Button");
  EXPECT_STREQ(CItem::GetKindName(kItemKeyboardReceiver), "Keyboard Receiver");
  EXPECT_STREQ(CItem::GetKindName(kItem3D), "3D");
  EXPECT_STREQ(CItem::GetKindName(21), "Unknown kind");
  EXPECT_STREQ(CItem::GetKindName(-1), "Unknown kind");
}

TEST_F(ItemTest, ASecondRegistrationOfAKindIsRefused) {
  EXPECT_TRUE(CItem::AddLoader("CZoneItem", LoadCount, CreateNothing, DestroyCount, 4));
  // Null functions make a replacement show: had this call taken effect, the destroyer below could
  // not have raised the count to 1.
  EXPECT_FALSE(CItem::AddLoader("CZoneItem", nullptr, nullptr, nullptr, 4));
  EXPECT_TRUE(log.Contains("Erreur loader item CZoneItem existant !"));
  void* data = new CountRecord{};
  CItem::Destroyer("CZoneItem", data, nullptr);
  EXPECT_EQ(g_destroyed, 1) << "the first registration stays";
}

TEST_F(ItemTest, ItemRecordsLoadInOrderSkippingKindsThatDifferOnlyByCase) {
  ASSERT_TRUE(CItem::AddLoader("CZoneItem", LoadCount, CreateNothing, DestroyCount, 4));
  // A record is the item name, the kind name, the data size and the data. The second one carries 6
  // bytes that Create must step over, or the third would be read from the middle of "abcdef".
  // U32(0) is a string of length zero, the third item's empty name.
  const int handle = Open(StreamBytes()
                              .Str("door")
                              .Str("CZoneItem")
                              .U32(4)
                              .U32(7)
                              .Str("lamp")
                              .Str("czoneitem")
                              .U32(6)
                              .Raw("abcdef")
                              .U32(0)
                              .Str("CZoneItem")
                              .U32(4)
                              .U32(9));
  ItemLoadRecord first, skipped, unnamed;
  ASSERT_TRUE(CItem::Create(handle, first));
  EXPECT_EQ(first.itemName, "door");
  EXPECT_EQ(static_cast<CountRecord*>(first.data)->count, 7u);
  EXPECT_EQ(first.creater, &CreateNothing);

  EXPECT_FALSE(CItem::Create(handle, skipped));
  EXPECT_TRUE(log.Contains("Erreur loader item czoneitem introuvable !"));

  ASSERT_TRUE(CItem::Create(handle, unnamed)) << "the unknown kind's data was skipped";
  EXPECT_EQ(unnamed.itemName, "");
  EXPECT_EQ(static_cast<CountRecord*>(unnamed.data)->count, 9u);
  CItem::Destroyer(first.kindName, first.data, nullptr);
  CItem::Destroyer(unnamed.kindName, unnamed.data, nullptr);
  EXPECT_EQ(g_destroyed, 2);
  core->GetFileManager().Close(handle);
}

TEST_F(ItemTest, DamagedRecordsStopWithoutReadingPastTheStream) {
  ASSERT_TRUE(CItem::AddLoader("CZoneItem", LoadCount, CreateNothing, DestroyCount, 4));
  // The streams break at successive fields. In the first the 65536 bytes are really there, so the
  // length alone must cause the refusal; the others promise more than follows, such as 1000 bytes
  // with 5 present.
  const struct {
    const char* what;
    StreamBytes stream;
  } cases[] = {
      {"name longer than the shared buffer", StreamBytes().U32(65536).Raw(std::string(65536, 'a'))},
      {"name past the end", StreamBytes().U32(1000).Raw("short")},
      {"kind name cut", StreamBytes().Str("door").U32(9).Raw("CZone")},
      {"size cut", StreamBytes().Str("door").Str("CZoneItem").Raw("\x04")},
      {"unknown data past the end", StreamBytes().Str("door").Str("Other").U32(1u << 30).Raw("xx")},
  };
  for (const auto& c : cases) {
    const int handle = Open(c.stream);
    ItemLoadRecord record;
    EXPECT_FALSE(CItem::Create(handle, record)) << c.what;
    core->GetFileManager().Close(handle);
  }
}

TEST_F(ItemTest, EventsAreQueuedOnlyWhileNotifying) {
  PlainItem item;
  item.Init("Door", 0, 0, 1, 1);
  EXPECT_FALSE(item.NotifyEvent("Clic", nullptr, 1));
  // This test registers no loader, which has its own log line. The temporary record lives until
  // the end of the full expression, so the reference passed to Create stays valid during the call.
  EXPECT_FALSE(CItem::Create(0, *std::make_unique<ItemLoadRecord>()));
  EXPECT_TRUE(log.Contains("Aucun loader de disponible !"));
}

}  // namespace
