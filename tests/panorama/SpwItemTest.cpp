// Sprite-world figures: their level-stream data, the segments they play
// under game time, random idle events under a seeded generator, the state
// they keep in the decor, and their sound sets.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "panorama/SpwItem.h"
#include "panorama/SpwRandomEvents.h"
#include "panorama/SpwSoundSet.h"
#include "platform/system/Random.h"
#include "scene/Decor.h"
#include "sound/SoundManagerEx.h"
#include "tests/scene/SceneItemFixture.h"
#include "tests/scene/SpriteFixture.h"

namespace {

using scenetest::LevelBytes;

// A view item that draws nothing: what a figure's scene needs to make it.
class StillView : public CSceneItem {
 public:
  StillView() : CSceneItem(kItemFixedView) {}
  void Release() override {}
  void OnPaint() override {}
  int Update(int gameTimeMs) override { return CItem::Update(gameTimeMs); }
  bool HitTest(float, float) override { return false; }
  void Refresh() override {}
};

// A scene with a decor and a view, whose figures the test makes itself.
class FigureScene : public CScene {
 public:
  explicit FigureScene(CDecor* decor) {
    m_decor = decor;
    SetViewItem(&view);
  }
  // The scene gets a plain pointer; ownership stays with the fixture's items.
  void File(CSpwSceneItem* item) { m_spwItems.push_back(item); }
  StillView view;
};

// One animation as it goes into the stream. First and last frames are both included, a segment
// plays only if its flag is set, and a loopCount of -1 loops without end.
struct Segments {
  bool idle = false;
  bool start = false, loop = false, end = false;
  uint32_t startFirst = 0, startLast = 0, loopFirst = 0, loopLast = 0;
  int32_t loopCount = 0;
  uint32_t endFirst = 0, endLast = 0;
  bool notifyStart = false, notifyLoop = false, notifyEnd = false;
};

// The target is a figure's code letter, a colon and the animation to play, as in "K:yawn". The
// chance is in percent and the interval in milliseconds.
struct EventRecord {
  std::string target;
  uint32_t chance;
  uint32_t interval;
};

// Writes one animation in the order the loader reads it. The stream has no field names, so a field
// added, dropped or moved here shifts everything after it. Returning the bytes allows chaining.
LevelBytes& Animation(LevelBytes& bytes, const std::string& name, const Segments& s,
                      const std::vector<EventRecord>& events = {}) {
  bytes.Str(name).U8(s.idle).U8(s.start).U8(s.loop).U8(s.end);
  bytes.U32(s.startFirst).U32(s.startLast).U32(s.loopFirst).U32(s.loopLast).I32(s.loopCount);
  bytes.U32(s.endFirst).U32(s.endLast).U8(s.notifyStart).U8(s.notifyLoop).U8(s.notifyEnd);
  // A silent sound set: volume, pitch, chance, distances, play once, no names.
  bytes.U32(100).I32(0).U32(100).F32(100).F32(1000).U32(0xFFFFFFFF).U32(0);
  // The count goes ahead of the records, since the reader has no other way to know where they
  // stop.
  bytes.U32(uint32_t(events.size()));
  for (const EventRecord& event : events) bytes.Str(event.target).U32(event.chance).U32(event.interval);
  return bytes;
}

// Makes random events and timing repeatable: the generator is seeded, the clock stands at 0, and
// game time comes only from the values given to Update. The generator, clock, event registry and
// frame rate are shared by all figures, so they are set anew for each test.
class SpwFigure : public ::testing::Test, public spritetest::SpriteEnvironment {
 protected:
  void SetUp() override {
    std::vector<plat::SpriteFrame> frames;
    // Frames 0 to 11 cover the highest one used by the figures' animations, which is 10.
    for (int i = 0; i < 12; ++i) frames.push_back({spritetest::Block(2, 2), 0, 0});
    // The K and D files share the letters AB and so form one group; the third name is too short to
    // give a figure code.
    PutSprite("Spr\\ABxK.spr", frames);
    PutSprite("Spr\\ABxD.spr", frames);
    PutSprite("Spr\\ABx.spr", frames);
    // The installed pointer leads to a member of the fixture, so TearDown takes it out again
    // before the member is destroyed.
    SpwRandom::Install(&generator);
    CSpwItem::SetClock([] { return 0u; });
    GetSpwRandomEvents().Reset();
    // The rate is static and one test changes it to 25; setting it here keeps that from reaching
    // the next test.
    CSpwItem::SetFPS(15);
  }
  void TearDown() override {
    // Figures go before the data they were made from, and before the registry is reset, because
    // destroying a figure also drops its pending events.
    items.clear();
    datas.clear();
    SpwRandom::Install(nullptr);
    CSpwItem::SetClock(nullptr);
    GetSpwRandomEvents().Reset();
  }

  // Reads the item data from the bytes as the loader does; every byte used.
  CSpwItemData* Load(const LevelBytes& bytes) {
    PutFile("ITEM.BIN", std::vector<uint8_t>(bytes.Bytes().begin(), bytes.Bytes().end()));
    int handle = -1;
    EXPECT_TRUE(core->GetFileManager().Open(handle, "ITEM.BIN", "rb"));
    void* data = nullptr;
    const bool loaded = CSpwItem::Loader(handle, &data);
    // Measured while the handle is still open, since position and size are asked through it.
    const int left = core->GetFileManager().GetFileSize(handle) - core->GetFileManager().Tell(handle);
    core->GetFileManager().Close(handle);
    // Refused data returns here, ahead of the check for leftover bytes, which has meaning only
    // after a complete read.
    if (!loaded) return nullptr;
    EXPECT_EQ(left, 0);
    // The fixture takes ownership. The returned pointer stays valid as the vector grows, because
    // only the unique_ptr moves, not the data.
    datas.emplace_back(static_cast<CSpwItemData*>(data));
    return datas.back().get();
  }

  CSpwItem* Make(CSpwItemData* data) {
    auto* item = static_cast<CSpwItem*>(CSpwItem::Creater(data, &scene));
    if (item != nullptr) {
      items.emplace_back(item);
      scene.File(item);
    }
    return item;
  }

  // The waving figure: start 3-4, loop 5-6 twice, end 7-8; idle loops 0-2.
  LevelBytes WavingFigure(const std::string& file, const std::string& first,
                          const std::vector<EventRecord>& idleEvents = {}) {
    LevelBytes bytes;
    // The 3 is the number of animations and must match the Animation calls below; a higher number
    // would make the loader read past the last one.
    bytes.Str("Figure").Str(file).U32(3).U8(1).U32(4);
    Segments idle;
    idle.idle = idle.loop = true;
    idle.loopFirst = 0, idle.loopLast = 2, idle.loopCount = -1;
    Animation(bytes, "idle", idle, idleEvents);
    Segments wave;
    wave.start = wave.loop = wave.end = true;
    // Played through, this shows 2 start frames, 2 times 2 loop frames and 2 end frames, eight
    // periods in all.
    wave.startFirst = 3, wave.startLast = 4, wave.loopFirst = 5, wave.loopLast = 6, wave.loopCount = 2;
    wave.endFirst = 7, wave.endLast = 8;
    Animation(bytes, "wave", wave);
    Segments yawn;
    // With neither loop nor end, the animation is over after its two start frames, which makes it
    // a short event to play in between.
    yawn.start = true;
    yawn.startFirst = 9, yawn.startLast = 10;
    Animation(bytes, "yawn", yawn);
    // The name of the animation to begin with comes last. A name that matches none of the three,
    // such as "none", leaves the figure without a current animation.
    bytes.Str(first);
    return bytes;
  }

  plat::CRandom15 generator{7};
  // Declared before scene, which is given its address, just as datas stands before items: members
  // are destroyed in reverse, so the users go first.
  CDecor decor;
  FigureScene scene{&decor};
  std::vector<std::unique_ptr<CSpwItemData>> datas;
  std::vector<std::unique_ptr<CSpwItem>> items;
};

struct Shown {
  int time;
  const char* animation;
  uint32_t segment;
  uint32_t frame;
};

TEST_F(SpwFigure, PlaysItsSegmentsOneFramePerPeriodThenFallsBackToItsIdleAnimation) {
  CSpwItemData* data = Load(WavingFigure("Spr\\ABxK.spr", "wave"));
  ASSERT_NE(data, nullptr);
  CSpwItem* figure = Make(data);
  ASSERT_NE(figure, nullptr);
  // 1000 / 15 is 66.67, cut to whole milliseconds.
  EXPECT_EQ(figure->GetFramePeriod(), 66u);
  // The code takes the first, second and fourth letters of the file name: ABxK gives ABK, and the
  // x is skipped.
  EXPECT_EQ(figure->GetEntityCode(), "ABK");
  // The first step, at 66, shows the first frame itself, so frame 3 appears twice and frame 4
  // comes at 132. From there each period moves one frame: the loop 5, 6 runs twice, the end takes
  // 462 and 528, and at 594 the idle animation takes over.
  const Shown trace[] = {
      {0, "wave", kSpwStart, 3},   {66, "wave", kSpwStart, 3}, {132, "wave", kSpwStart, 4},
      {198, "wave", kSpwLoop, 5},  {264, "wave", kSpwLoop, 6}, {330, "wave", kSpwLoop, 5},
      {396, "wave", kSpwLoop, 6},  {462, "wave", kSpwEnd, 7},  {528, "wave", kSpwEnd, 8},
      {594, "idle", kSpwLoop, 0},  {660, "idle", kSpwLoop, 1}, {726, "idle", kSpwLoop, 2},
      {792, "idle", kSpwLoop, 0},
  };
  for (const Shown& shown : trace) {
    figure->Update(shown.time);
    SCOPED_TRACE(shown.time);
    ASSERT_TRUE(figure->HasCurrentAnim());
    EXPECT_EQ(figure->GetCurrentAnimName(), shown.animation);
    EXPECT_EQ(figure->GetCurrentAnim()->segment, shown.segment);
    EXPECT_EQ(figure->GetCurrentAnim()->frame, shown.frame);
  }
}

TEST_F(SpwFigure, ALateUpdateStepsEveryPeriodThatPassed) {
  CSpwItem* figure = Make(Load(WavingFigure("Spr\\ABxK.spr", "idle")));
  ASSERT_NE(figure, nullptr);
  figure->Update(0);
  EXPECT_EQ(figure->GetTimeToNextFrame(), 66);
  figure->Update(200);  // -134, then three steps: -68, -2, 64
  // The overshoot is carried over instead of starting a full 66 again, so late updates do not slow
  // the animation down.
  EXPECT_EQ(figure->GetTimeToNextFrame(), 64);
  EXPECT_EQ(figure->GetCurrentAnim()->frame, 2u);  // the first step shows frame 0 itself
}

TEST_F(SpwFigure, ARandomEventBreaksTheEndlessLoopAfterItsIntervalAndHandsTheFigureBack) {
  CSpwItem* figure = Make(Load(WavingFigure("Spr\\ABxK.spr", "idle", {{"K:yawn", 100, 1000}})));
  ASSERT_NE(figure, nullptr);
  // The idle loop passes every three frames (198 ms); its first pass is the
  // first try and starts the interval.
  int time = 0;
  std::vector<std::pair<int, std::string>> changes;
  std::string last = figure->GetCurrentAnimName();
  for (; time <= 3000; time += 66) {
    figure->Update(time);
    if (figure->GetCurrentAnimName() != last) {
      last = figure->GetCurrentAnimName();
      changes.emplace_back(time, last);
    }
  }
  // The idle loop first passes at 264 and then every 198 ms. At 1254 only 990 ms have gone by, so
  // the yawn waits for the pass at 1452. The next interval counts from the return at 1650, not
  // from the yawn's start: the pass at 2508 is 858 ms later, too early, and the one at 2706 is
  // 1056 ms later.
  const std::vector<std::pair<int, std::string>> expected = {
      {1452, "yawn"}, {1650, "idle"}, {2706, "yawn"}, {2904, "idle"}};
  EXPECT_EQ(changes, expected);
  const SpwRandomEvent& event = figure->GetRandomEvents()->front();
  // The event's time is that of the figure's return to idle, not of the yawn's start at 2706.
  EXPECT_EQ(event.lastTime, 2904);
  EXPECT_TRUE(GetSpwRandomEvents().GetPending().empty());
}

TEST_F(SpwFigure, AnEventPlaysOnTheGroupsFigureOfItsCodeWhichReturnsToTheStartersAnimation) {
  // The target D is completed with the starter's own group letters, AB, and so means the figure
  // ABD. An interval of 0 lets the event start at the first pass of the idle loop, at 264.
  CSpwItem* starter = Make(Load(WavingFigure("Spr\\ABxK.spr", "idle", {{"D:yawn", 100, 0}})));
  CSpwItem* other = Make(Load(WavingFigure("Spr\\ABxD.spr", "wave")));
  ASSERT_NE(starter, nullptr);
  ASSERT_NE(other, nullptr);
  for (int time = 0; time <= 264; time += 66) {
    // The starter goes first, so the event it starts at 264 is there when the other figure is
    // updated at that same time.
    starter->Update(time);
    other->Update(time);
  }
  EXPECT_EQ(other->GetCurrentAnimName(), "yawn");
  EXPECT_EQ(starter->GetCurrentAnimName(), "idle");
  ASSERT_EQ(GetSpwRandomEvents().GetPending().count("ABDyawn"), 1u);
  // The name comes from the starter's animation; the other figure was playing "wave" and does not
  // go back to it.
  EXPECT_EQ(GetSpwRandomEvents().GetPending().at("ABDyawn").returnAnimation, "idle");
  for (int time = 330; time <= 396; time += 66) other->Update(time);
  EXPECT_EQ(other->GetCurrentAnimName(), "idle");
  EXPECT_TRUE(GetSpwRandomEvents().GetPending().empty());
}

TEST_F(SpwFigure, PendingEventsOfADestroyedFigureAreDroppedAndShortNamesNeverMatch) {
  CSpwItem* starter = Make(Load(WavingFigure("Spr\\ABxK.spr", "idle", {{"D:yawn", 100, 0}})));
  CSpwItem* other = Make(Load(WavingFigure("Spr\\ABxD.spr", "wave")));
  // Only the starter is updated, so nobody plays the yawn to its end and the event stays pending.
  for (int time = 0; time <= 264; time += 66) starter->Update(time);
  ASSERT_EQ(GetSpwRandomEvents().GetPending().size(), 1u);
  items.erase(items.begin());  // the starter, whose data holds the event
  EXPECT_TRUE(GetSpwRandomEvents().GetPending().empty());
  // With the event gone, nothing holds the other figure back.
  EXPECT_TRUE(GetSpwRandomEvents().CanUpdate(other));

  CSpwItem* shortName = Make(Load(WavingFigure("Spr\\ABx.spr", "idle", {{"x:yawn", 100, 0}})));
  ASSERT_NE(shortName, nullptr);
  EXPECT_FALSE(shortName->HasEntityCode());
  // By 660 the idle loop has passed three times, at 264, 462 and 660. With chance 100 and interval
  // 0, a matching target would have started its yawn.
  for (int time = 0; time <= 660; time += 66) shortName->Update(time);
  EXPECT_EQ(shortName->GetCurrentAnimName(), "idle");
  EXPECT_TRUE(GetSpwRandomEvents().GetPending().empty());
  // Saved states are kept under the figure's code, so a figure without one leaves no entry.
  shortName->SaveState(decor);
  EXPECT_TRUE(decor.GetSpwStates().empty());
}

TEST_F(SpwFigure, TheDecorKeepsWhereAFigureStoodAndAFreshFigureResumesThere) {
  CSpwItemData* data = Load(WavingFigure("Spr\\ABxK.spr", "wave"));
  CSpwItem* figure = Make(data);
  // At 330 the loop has run once and begun again, so the figure stands on frame 5 with one loop
  // done. The saved offset counts from the segment's first frame, 5 - 5 = 0.
  for (int time = 0; time <= 330; time += 66) figure->Update(time);
  ASSERT_EQ(figure->GetCurrentAnim()->frame, 5u);
  figure->SaveState(decor);
  const SpwSavedState& saved = decor.GetSpwStates().at("ABK");
  EXPECT_EQ(saved.animation, "wave");
  EXPECT_EQ(saved.segment, int(kSpwLoop));
  EXPECT_EQ(saved.frameOffset, 0);
  EXPECT_EQ(saved.loopsDone, 1);
  // Both figures are made from the same data, which holds the playing position too. It is set back
  // by hand so that frame 5 below can only come from RestoreState.
  data->animations.at("wave").frame = 0;
  data->animations.at("wave").segment = kSpwStart;
  CSpwItem* again = Make(data);
  again->RestoreState(decor);
  EXPECT_EQ(again->GetCurrentAnimName(), "wave");
  EXPECT_EQ(again->GetCurrentAnim()->frame, 5u);
  EXPECT_EQ(again->GetCurrentAnim()->loopsDone, 1u);
}

TEST_F(SpwFigure, ShowingAFigureWithoutASavedStateMakesNoAnimationCurrent) {
  CSpwItem* figure = Make(Load(WavingFigure("Spr\\ABxK.spr", "none")));
  ASSERT_NE(figure, nullptr);
  EXPECT_FALSE(figure->HasCurrentAnim());
  // Showing the figure finds no entry for it in the decor, and must not pick an animation on its
  // own.
  figure->SetVisible(true);
  EXPECT_FALSE(figure->HasCurrentAnim());
  figure->Update(0);
  figure->Update(500);
  EXPECT_FALSE(figure->HasCurrentAnim());
}

TEST_F(SpwFigure, AFrameRateOfZeroOrLessIsRefused) {
  // Large values are refused as well, 128 and 256 among them, and a refused call leaves the
  // earlier rate of 15 in force.
  for (int rate : {0, -1, 128, 256}) EXPECT_FALSE(CSpwItem::SetFPS(rate)) << rate;
  EXPECT_EQ(CSpwItem::GetFPS(), 15);
  EXPECT_TRUE(CSpwItem::SetFPS(25));
  CSpwItem* figure = Make(Load(WavingFigure("Spr\\ABxK.spr", "idle")));
  // The period follows the rate set before the figure was made: 1000 / 25 is 40.
  EXPECT_EQ(figure->GetFramePeriod(), 40u);
}

TEST_F(SpwFigure, DamagedDataLosesTheItem) {
  const std::string whole = WavingFigure("Spr\\ABxK.spr", "idle").Bytes();
  // The cuts fall in different places; the last drops a single byte, at the end of the starting
  // animation's name. A partly read item must not come back.
  for (size_t cut : {size_t(3), size_t(20), whole.size() / 2, whole.size() - 1}) {
    LevelBytes bytes;
    bytes.Raw(whole.substr(0, cut));
    EXPECT_EQ(Load(bytes), nullptr) << cut;
  }
  // A count far beyond the stream ends with it.
  LevelBytes huge;
  huge.Str("Figure").Str("Spr\\ABxK.spr").U32(0xFFFFFFF0).U8(1).U32(0);
  EXPECT_EQ(Load(huge), nullptr);
}

// ---- Sound sets ----

TEST(SpwSoundSetRecord, ReadsItsRecordAndStopsAtTheFirstFailedRead) {
  TestFolder folder;
  CCore* core = new CCore;
  CCore::SetInstance(core);
  core->GetFileManager().SetDataDir((folder.Path().string() + "/").c_str());
  // The list is loaded after the data folder is set, and the files are then looked up below
  // CMN/CMN in that folder.
  core->GetFileManager().LoadList("none", true);
  auto load = [&](const LevelBytes& bytes, CSpwSoundSet& set) {
    const std::filesystem::path path = folder.Path() / "CMN" / "CMN" / "SET.BIN";
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary and closes at the end of this statement, so the bytes are on disk
    // before the file is opened for reading.
    std::ofstream(path, std::ios::binary) << bytes.Bytes();
    int handle = -1;
    ASSERT_TRUE(core->GetFileManager().Open(handle, "SET.BIN", "rb"));
    // Load answers true for the damaged record too, so its result does not tell whether every name
    // was read.
    EXPECT_TRUE(set.Load(handle));
    core->GetFileManager().Close(handle);
  };
  CSpwSoundSet once;
  LevelBytes onceBytes;
  onceBytes.U32(80).I32(-2).U32(50).F32(10).F32(500).U32(0xFFFFFFFF).U32(2).Str("Bird1").Str("Bird0");
  load(onceBytes, once);
  EXPECT_TRUE(once.IsPlayOnce());
  // The value 0xFFFFFFFF means play once and is not kept as a length of time: the interval reads
  // 0.
  EXPECT_EQ(once.GetInterval(), 0u);
  EXPECT_EQ(once.GetVolume(), 80u);
  EXPECT_EQ(once.GetPitch(), -2);
  EXPECT_EQ(once.GetChance(), 50u);
  EXPECT_EQ(once.GetNames().size(), 2u);
  // Names are kept sorted, not in stream order; Bird0 was written second.
  EXPECT_EQ(once.GetNames().begin()->first, "Bird0");

  CSpwSoundSet garbage;
  LevelBytes garbageBytes;
  // The count promises over four billion names but the stream holds one. Reading ends at the first
  // name that fails, and the one already read is kept.
  garbageBytes.U32(100).I32(0).U32(100).F32(100).F32(1000).U32(3).U32(0xFFFFFFFF).Str("Wave");
  load(garbageBytes, garbage);
  EXPECT_FALSE(garbage.IsPlayOnce());
  EXPECT_EQ(garbage.GetInterval(), 3u);
  ASSERT_EQ(garbage.GetNames().size(), 1u);
  CCore::SetInstance(nullptr);
}

}  // namespace

namespace {

struct Chance {
  int time;
  int32_t lastPlayTime;
};

// A set without names rolls and plays nothing, so its timer shows each chance
// (-1 right after one) and each restart.
TEST(SpwSoundSetTimer, ChancesComeOncePerIntervalAfterTheTimerRestarts) {
  CSoundManagerEx manager;
  const float here[3] = {0, 0, 0};
  CSpwSoundSet set;
  set.SetTiming(100, 2);
  // The interval of 2 is in seconds. The timer restarts at the update after a chance, so from 100
  // the next chance is due at 2100, and 2000 is too early. From 2200 it is due at 4200, and 4199
  // is one millisecond short.
  const Chance trace[] = {{0, -1}, {100, 100}, {2000, 100}, {2100, -1}, {2200, 2200}, {4199, 2200}, {4200, -1}};
  for (const Chance& step : trace) {
    set.Update(&manager, here, unsigned(step.time));
    EXPECT_EQ(set.GetLastPlayTime(), step.lastPlayTime) << step.time;
  }
  CSpwSoundSet once;
  once.SetTiming(0, CSpwSoundSet::kPlayOnceInterval);
  once.Update(&manager, here, 0);
  EXPECT_EQ(once.GetLastPlayTime(), -1);
  // The timer restarts at 100 as it does for a repeating set, but no interval ever runs out, so
  // 100 stays even at 90000.
  for (int time : {100, 5000, 90000}) once.Update(&manager, here, unsigned(time));
  EXPECT_EQ(once.GetLastPlayTime(), 100) << "one chance per arming";
  // Stopping the sounds arms the set again, which is how a play-once set gets another chance.
  once.StopSounds(&manager, 0);
  EXPECT_EQ(once.GetLastPlayTime(), CSpwSoundSet::kArmed);
}

}  // namespace

// A cursor needs exactly one flag: 3 sets two and gives -1, as 0 does. Dragging turns the cursor
// of a flagged item into 12 but gives none to an item without flags.
TEST(SpwItemCursor, TheCursorFlagsChooseTheCursorAndADraggedItemShows12) {
  struct Case {
    uint32_t flags;
    bool dragging;
    int cursor;
  };
  const Case cases[] = {{1, false, 10}, {2, false, 11}, {4, false, 12}, {8, false, 13}, {16, false, 9},
                        {3, false, -1}, {0, false, -1}, {1, true, 12},  {16, true, 12}, {0, true, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(CSpwItem::ChooseCursor(c.flags, c.dragging), c.cursor) << c.flags << (c.dragging ? " dragging" : "");
  }
}
