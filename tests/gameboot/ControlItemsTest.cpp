// List boxes, scroll bars, vertical sliders, link texts and save thumbnails
// on a booted game (800 x 600): the real fonts, sprites and script manager,
// the cursor and the left button set by hand, and the queued events
// delivered to the interface's script, which writes them down in order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "display/InputDispatch.h"
#include "platform/sprite/SpriteWriter.h"
#include "save/SaveManager.h"
#include "scene/Interface.h"
#include "scene/LinkTextItem.h"
#include "scene/ListBoxItem.h"
#include "scene/SaveItem.h"
#include "scene/ScrollBarItem.h"
#include "scene/SprItem.h"
#include "scene/TextEntryCapture.h"
#include "scene/VerticalSliderItem.h"
#include "script/ScriptManager.h"
#include "tests/gameboot/ItemEventGame.h"
#include "text/TextManager.h"

namespace gameboot {
namespace {


// A sprite of `frames` solid frames of width x height pixels (design size).
std::string SolidSprite(int frames, int width, int height) {
  std::vector<plat::SpriteFrame> list;
  for (int i = 0; i < frames; ++i) {
    plat::SpriteFrame frame;
    frame.image.width = width;
    frame.image.height = height;
    // Each frame adds 0x20 to red, green and blue, so frame 2 is 0xFF6080A0 and the frames can be
    // told apart. From frame 5 on the blue byte would carry into green; no sprite here has more
    // than three.
    frame.image.pixels.assign(size_t(width) * size_t(height), 0xFF204060u + uint32_t(i) * 0x202020u);
    list.push_back(frame);
  }
  std::vector<uint8_t> file;
  std::string error;
  // EXPECT and not ASSERT: an ASSERT returns without a value, which a function returning a string
  // does not allow.
  EXPECT_TRUE(plat::WriteSpriteFile(list, file, error)) << error;
  return std::string(file.begin(), file.end());
}

class ControlItems : public ItemEventGame {
 protected:
  void SetUp() override {
    ItemEventGame::SetUp();
    AddGameFile("Scp\\Global.scp", "GAME_STATE = 'started'\n");
    AddGameFile("Scp\\Interface.scp", kEventScript);
    AddGameFile("Txt\\TW9.bin", TextTable({{10, "Play"}}));
    AddGameFile("Spr\\Knob.spr", SolidSprite(1, 20, 10));
    // 800 x 600 design pixels for the scroll bar's parts and the list's back.
    AddGameFile("Spr\\Test_ButtonUp.spr", SolidSprite(3, 16, 20));
    AddGameFile("Spr\\Test_ButtonDown.spr", SolidSprite(3, 16, 20));
    AddGameFile("Spr\\Test_Slider.spr", SolidSprite(3, 16, 40));
    AddGameFile("Spr\\ListBack.spr", SolidSprite(1, 400, 300));
    // The files have to be added before the data folder is built, and the folder and configuration
    // made before the boot that reads them.
    BuildDataFolder();
    WriteConfig("bScreenResolution=1\n");
    ASSERT_TRUE(Boot()) << Game().GetCreateError();
    // The pixel positions in the tests rest on this size: 0.25 is column 200 but row 150.
    ASSERT_EQ(Game().GetScreenWidth(), 800);
  }

  // Ten lines, four to a page: the text rectangle is half the screen high
  // and a line an eighth of it.
  std::unique_ptr<CListBoxItem> TenLines(const char* name = "List", float lineHeight = 0.125f) {
    auto list = std::make_unique<CListBoxItem>();
    EXPECT_TRUE(list->Create(name, 0.25f, 0.25f, 0.5f, 0.5f, 0, lineHeight, 0xFFFFFFFF, 0xFF000000, 0xFF323232, -1));
    for (int i = 0; i < 10; ++i) list->AddLine("line " + std::to_string(i));
    NotifyInterface(*list);
    return list;
  }

  // Each code as the capture queues it, read by the list's next update.
  void Keys(CListBoxItem& list, std::initializer_list<int> codes) {
    // The capture is one queue shared by the lists; the one with the focus reads it.
    for (int code : codes) CTextEntryCapture::Instance().Push(code);
    list.Update(m_time += 10);
  }

  int m_time = 1000;
};

// ---- List box ----

TEST_F(ControlItems, LinesGoWhereTheirInsertionSaysAndAFullListTakesNone) {
  CListBoxItem list;
  ASSERT_TRUE(list.Create("List", 0.25f, 0.25f, 0.5f, 0.5f, 0, 0.125f, 0xFFFFFFFF, 0xFF000000, 0xFF323232, 8));
  // These calls return the new number of lines, not the index of the line.
  EXPECT_EQ(list.AddLine("b"), 1);
  EXPECT_EQ(list.AddLineFront("a"), 2);
  EXPECT_EQ(list.InsertLine(1, "x"), 3);
  EXPECT_EQ(list.InsertLine(-3, "first"), 4) << "an index of 0 or less inserts first";
  EXPECT_EQ(list.InsertLine(100, "last"), 5) << "beyond the end appends";
  const char* const front[] = {"p", nullptr, "q"};
  // Put in front one at a time, p and then q end up as q, p, and the count rises by two, from 5 to
  // 7.
  EXPECT_EQ(list.AddLinesFront(3, front), 7) << "each text before the first, a null one skipped";
  EXPECT_EQ(list.AddLineFront("full"), 8);
  // The list was made for 8 lines, so the count stays at 8 and the text is dropped.
  EXPECT_EQ(list.AddLineFront("refused"), 8);
  EXPECT_EQ(list.InsertLine(3, "refused"), 8);
  const char* const expected[] = {"full", "q", "p", "first", "a", "x", "b", "last"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(list.GetLineText(i), expected[i]) << i;
  EXPECT_EQ(list.GetLineText(8), "");
  EXPECT_EQ(list.FindLine("x"), 5);
  EXPECT_EQ(list.FindLine("missing"), -1);
}

TEST_F(ControlItems, AListOfTenLinesPagesByFourWithTheKeys) {
  auto list = TenLines();
  ASSERT_EQ(list->GetPageSize(), 4);
  ASSERT_TRUE(list->IsFocused()) << "a new list takes the focus";
  struct Step {
    int code;
    int selected, top;
    const char* events;
  };
  const Step steps[] = {
      {CTextEntryCapture::kEnd, 9, 6, "List:Clic:0;"},
      {CTextEntryCapture::kPageUp, 6, 3, "List:Clic:0;"},
      {CTextEntryCapture::kPageUp, 3, 0, "List:Clic:0;"},
      {CTextEntryCapture::kUp, 2, 0, "List:Clic:0;"},
      {CTextEntryCapture::kHome, 0, 0, "List:Clic:0;"},
      {CTextEntryCapture::kUp, 0, 0, ""},
      {CTextEntryCapture::kHome, 0, 0, ""},
      {CTextEntryCapture::kPageDown, 3, 3, "List:Clic:0;"},
      {CTextEntryCapture::kDown, 4, 3, "List:Clic:0;"},
      {CTextEntryCapture::kDown, 5, 3, "List:Clic:0;"},
      {CTextEntryCapture::kDown, 6, 3, "List:Clic:0;"},
      {CTextEntryCapture::kDown, 7, 4, "List:Clic:0;"},
      {CTextEntryCapture::kEnd, 9, 6, "List:Clic:0;"},
      {CTextEntryCapture::kDown, 9, 6, ""},
      {'a', 9, 6, ""},
  };
  for (const Step& step : steps) {
    Keys(*list, {step.code});
    EXPECT_EQ(list->GetCurPos(), step.selected) << "key " << step.code;
    EXPECT_EQ(list->GetTopLine(), step.top) << "key " << step.code;
    EXPECT_EQ(Events(), step.events) << "key " << step.code;
  }
}

TEST_F(ControlItems, EnterHandsTheSelectedLineToTheCallbackAndStopsTheKeys) {
  auto list = TenLines();
  std::vector<std::string> picked;
  list->SetSelectCallback([&](int index, const std::string& text) {
    picked.push_back(std::to_string(index) + "=" + text);
  });
  Keys(*list, {CTextEntryCapture::kDown, CTextEntryCapture::kEnter, CTextEntryCapture::kDown});
  EXPECT_EQ(picked, std::vector<std::string>{"1=line 1"});
  EXPECT_EQ(Events(), "List:Clic:0;List:Clic:0;List:Clic:0;")
      << "down, enter, then the down left in the queue, read by the second key pass of the update";
  EXPECT_EQ(list->GetCurPos(), 2);

  // A click below the last line selects none: Enter then has no line.
  list->ClearLines();
  list->AddLine("only");
  // The last two arguments are the button now and in the frame before: true, false is a new click,
  // and true, true a held button. Row 440 is (440 - 150) / 75 = 3.9, the fourth line's place, and
  // the list has one line.
  Mouse(400, 440, true, false);
  list->Update(m_time += 10);
  EXPECT_EQ(list->GetCurPos(), -1);
  EXPECT_EQ(list->GetCurText(), "");
  EXPECT_EQ(list->GetLineText(5), "");
  EXPECT_EQ(list->GetLineText(-3), "");
  // The button goes up first so that the next update reads the key alone and not another click.
  Mouse(400, 440, false, true);
  Keys(*list, {CTextEntryCapture::kNumpadEnter});
  EXPECT_EQ(picked.size(), 1u) << "no line, no callback";
}

TEST_F(ControlItems, AClickSelectsTheLineUnderTheCursorAndTakesTheFocus) {
  auto first = TenLines("First");
  auto second = TenLines("Second");
  ASSERT_TRUE(second->IsFocused());
  ASSERT_FALSE(first->IsFocused());
  // Empties the events so far, so the later checks see just what the click caused.
  Events();
  CTextEntryCapture::Instance().Push(CTextEntryCapture::kEnd);
  // The text top is at row 150, a line 75 rows high: row 150 + 2 x 75 + 10.
  Mouse(300, 310, true, false);
  first->Update(m_time += 10);
  EXPECT_TRUE(first->IsFocused());
  EXPECT_FALSE(second->IsFocused());
  EXPECT_EQ(first->GetCurPos(), 2);
  // Link texts clear this flag on a click; a list leaves it set for whatever is updated next.
  EXPECT_TRUE(Game().m_leftButton) << "the list does not use the click up";
  EXPECT_EQ(Events(), "First:Clic:0;") << "the queued End was dropped with the focus change";
  Mouse(300, 310, true, true);
  first->Update(m_time += 10);
  EXPECT_EQ(Events(), "") << "a held button is no new click";
  Keys(*second, {CTextEntryCapture::kEnd});
  EXPECT_EQ(second->GetCurPos(), 0) << "keys go to the focused list only";
}

TEST_F(ControlItems, ALineHeightOfZeroShowsOneLineAPage) {
  auto list = TenLines("Flat", 0.0f);
  EXPECT_EQ(list->GetPageSize(), 1);
  Keys(*list, {CTextEntryCapture::kEnd});
  EXPECT_EQ(list->GetCurPos(), 9);
  EXPECT_EQ(list->GetTopLine(), 9);
  Mouse(300, 310, true, false);
  list->Update(m_time += 10);
  EXPECT_EQ(list->GetCurPos(), -1) << "no line has a height to be clicked";
  list->OnPaint();
}

TEST_F(ControlItems, TheScrollBarGivesTheListItsTopLine) {
  auto list = TenLines();
  auto* bar = new CScrollBarItem;
  ASSERT_TRUE(bar->Create("Bar", 0.8f, 0.25f, 0.02f, 0.5f, "Spr\\Test_ButtonUp.spr", "Spr\\Test_ButtonDown.spr",
                          "Spr\\Test_Slider.spr"));
  list->SetScrollBar(bar);
  list->AddLine("line 10");
  EXPECT_EQ(bar->GetMaximum(), 7) << "eleven lines, four to a page";
  // The list lets its top line go to 11 - 4 + 1 = 8, one beyond the bar's maximum of 7. The next
  // update takes the bar's value and so brings it back to 7.
  list->SetTopLine(9);
  EXPECT_EQ(list->GetTopLine(), 8) << "at most count - page size + 1";
  Mouse(0, 0, false, false);
  list->Update(m_time += 10);
  EXPECT_EQ(list->GetTopLine(), 7) << "the scroll bar's value, within its range";
  list->ClearLines();
  // An empty list gives 0 and not 0 - 4.
  EXPECT_EQ(bar->GetMaximum(), 0);
  EXPECT_EQ(list->GetTopLine(), 0);
}

// ---- Scroll bar ----

TEST_F(ControlItems, AHeldScrollButtonStepsAtOnceThenEvery200Ms) {
  CScrollBarItem bar;
  ASSERT_TRUE(bar.Create("Bar", 0.5f, 0.1f, 0.02f, 0.5f, "Spr\\Test_ButtonUp.spr", "Spr\\Test_ButtonDown.spr",
                         "Spr\\Test_Slider.spr"));
  bar.SetRange(0, 10);
  bar.SetValue(5);
  // The up button covers rows 60 to 80 from column 400. A frame with the
  // button up readies the first step.
  Mouse(405, 65, false, false);
  bar.Update(0);
  EXPECT_EQ(bar.GetUpButton()->GetFrame(), 1) << "hovered";
  Mouse(405, 65, true, false);
  // A step needs more than 200 ms since the one before: from 10, 210 is too early and 211 steps,
  // then 412, 613 and 814. At 1015 a step is due but the value is already at the minimum.
  const int times[] = {10, 100, 210, 211, 300, 412, 613, 814, 1015};
  const int values[] = {4, 4, 4, 3, 3, 2, 1, 0, 0};
  for (size_t i = 0; i < std::size(times); ++i) {
    bar.Update(times[i]);
    EXPECT_EQ(bar.GetValue(), values[i]) << "at " << times[i] << " ms";
  }
  EXPECT_EQ(bar.GetUpButton()->GetFrame(), 2) << "pressed";
  // Button frames are 0 at rest, 1 under the cursor and 2 pressed.
  Mouse(600, 65, false, true);
  bar.Update(1300);
  EXPECT_EQ(bar.GetUpButton()->GetFrame(), 0) << "the cursor went away";
}

TEST_F(ControlItems, DraggingTheKnobToTheEndsGivesTheRangeEnds) {
  CScrollBarItem bar;
  ASSERT_TRUE(bar.Create("Bar", 0.5f, 0.1f, 0.02f, 0.5f, "Spr\\Test_ButtonUp.spr", "Spr\\Test_ButtonDown.spr",
                         "Spr\\Test_Slider.spr"));
  // Rows 60 to 360 less two 20-row buttons leave a track of 260; the 40-row knob can move 220
  // rows, 11 for each of the 20 steps.
  bar.SetRange(0, 20);
  // The knob starts under the up button: rows 80 to 120.
  Mouse(405, 90, true, false);
  bar.Update(0);
  ASSERT_TRUE(bar.IsDragging());
  // Row 900 lies below the 600-row screen; the drag goes on and is clamped.
  Mouse(405, 900, true, true);
  bar.Update(10);
  EXPECT_EQ(bar.GetValue(), 20) << "beyond the track: the maximum";
  // The knob's top runs from row 80 to row 300 and the cursor holds it 10
  // rows below its top: 11 rows a step, and the nearest step is taken.
  struct Case {
    int row, value;
  };
  // The value is (row - 10 - 80) / 11, rounded: row 96 gives 0.55 and so 1, row 104 gives 1.27 and
  // still 1, row 140 gives 4.55 and so 5.
  for (const Case c : {Case{96, 1}, Case{104, 1}, Case{123, 3}, Case{140, 5}, Case{250, 15}, Case{290, 18}}) {
    Mouse(405, c.row, true, true);
    bar.Update(20);
    EXPECT_EQ(bar.GetValue(), c.value) << "row " << c.row;
    // The knob snaps to its step rather than following the cursor: row 96 puts it at row 91, not
    // 86.
    EXPECT_NEAR(bar.GetKnob()->GetY() * 600.0f, 80.0f + 11.0f * float(c.value), 0.01f) << "row " << c.row;
  }
  Mouse(405, 0, true, true);
  bar.Update(30);
  EXPECT_EQ(bar.GetValue(), 0);
  Mouse(405, 0, false, true);
  bar.Update(40);
  EXPECT_FALSE(bar.IsDragging());

  // The press at row 90 started a drag above; with minimum and maximum equal it does not.
  bar.SetRange(0, 0);
  Mouse(405, 90, true, false);
  bar.Update(50);
  EXPECT_FALSE(bar.IsDragging()) << "an empty range has no knob to drag";
}

// ---- Vertical slider ----

TEST_F(ControlItems, ASliderDraggedUpBy30PixelsGoes30DownAndQueuesScrollEveryFrame) {
  CVerticalSliderItem slider;
  ASSERT_TRUE(slider.Create("Volume", "Spr\\Knob.spr", 0.5f, 0.1f, 0.05f, 0.5f));
  NotifyInterface(slider);
  Mouse(10, 10, false, false);
  slider.Update(0);
  // Level 100 of 0..100 puts the knob at the bottom of the track: row 360.
  EXPECT_EQ(int(slider.GetKnob().GetY() * 600 + 0.5f), 360);
  Mouse(420, 362, true, false);
  slider.Update(0);
  ASSERT_TRUE(slider.IsDragging());
  EXPECT_FALSE(Game().GetCursorState().IsVisible()) << "the cursor hides during the drag";
  Mouse(420, 347, true, true);
  slider.Update(10);
  Mouse(420, 332, true, true);
  slider.Update(20);
  // A drag changes the level by one for each row the cursor moves, whatever the track's length:
  // 362 to 332 is 30 rows and takes 100 down to 70.
  EXPECT_FLOAT_EQ(slider.level, 70.0f);
  // Three updates, two events: the press itself does not scroll.
  EXPECT_EQ(Events(), "Volume:Scroll:0;Volume:Scroll:0;");
  Mouse(420, 100, true, true);
  slider.Update(30);
  EXPECT_FLOAT_EQ(slider.level, 0.0f) << "kept at the minimum";
  Mouse(420, 600, true, true);
  slider.Update(40);
  EXPECT_FLOAT_EQ(slider.level, 100.0f) << "kept at the maximum";
  Events();
  Mouse(10, 10, false, true);  // released away from the knob
  slider.Update(50);
  EXPECT_FALSE(slider.IsDragging());
  EXPECT_TRUE(Game().GetCursorState().IsVisible());
  EXPECT_EQ(Events(), "");
}

TEST_F(ControlItems, AHiddenSliderStillFollowsADragButDrawsNothing) {
  CVerticalSliderItem slider;
  ASSERT_TRUE(slider.Create("Speed", "Spr\\Knob.spr", 0.5f, 0.1f, 0.05f, 0.5f));
  slider.level = 50;
  slider.Update(0);
  const int knobRow = int(slider.GetKnob().GetY() * 600 + 0.5f);
  Mouse(420, knobRow + 2, true, false);
  slider.Update(10);
  // Hidden and disabled once the drag is under way: the next 10 rows still add 10 levels.
  slider.SetVisible(false);
  slider.SetEnabled(false);
  Mouse(420, knobRow + 12, true, true);
  slider.Update(20);
  EXPECT_FLOAT_EQ(slider.level, 60.0f);
  Mouse(420, knobRow + 12, false, true);
  slider.Update(30);
}

// ---- Link text ----

TEST_F(ControlItems, LinkTextsHoverAndClickInOrder) {
  CLinkTextItem text;
  ASSERT_TRUE(text.Create("Card", "@12[One] two @13[Three]", 0, 0.1f, 0.1f, 0.8f, 0.2f));
  NotifyInterface(text);
  // Only the bracketed parts become segments; the number after @ is the card, and plain text such
  // as "two" is left out.
  const auto& segments = text.GetSegments();
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[0].card, 12);
  EXPECT_EQ(segments[0].text, "One");
  EXPECT_EQ(segments[1].card, 13);
  EXPECT_EQ(segments[1].text, "Three");
  // The item's top-left pixel is (80, 60).
  const auto at = [&](const CLinkTextItem::Segment& s) {
    // Segment edges count from the item's corner; the middle of the segment keeps clear of its
    // edges.
    return CPoint(80 + (s.left + s.right) / 2, 60 + (s.top + s.bottom) / 2);
  };
  const CPoint one = at(segments[0]);
  const CPoint three = at(segments[1]);
  Mouse(one.x, one.y, false, false);
  text.Update(0);
  EXPECT_EQ(segments[0].state, CLinkTextItem::kHovered);
  EXPECT_EQ(segments[1].state, CLinkTextItem::kNormal);
  Mouse(one.x, one.y, true, false);
  text.Update(10);
  EXPECT_EQ(segments[0].state, CLinkTextItem::kSelected);
  EXPECT_FALSE(Game().m_leftButton) << "the click is used up";
  Mouse(three.x, three.y, true, false);
  text.Update(20);
  EXPECT_EQ(segments[0].state, CLinkTextItem::kNormal) << "without memo selection nothing keeps its colour";
  // The button is held over, so the link clicked a frame ago falls back to hovered and no second
  // Goto is queued.
  Mouse(three.x, three.y, true, true);
  text.Update(30);
  EXPECT_EQ(segments[1].state, CLinkTextItem::kHovered);
  EXPECT_EQ(Events(), "Card:Goto:12;Card:Goto:13;");
  text.OnPaint();

  // With memo selection the last clicked link stays selected, across a rebuild.
  text.SetMemoSelection(true);
  Mouse(one.x, one.y, true, false);
  text.Update(40);
  Mouse(10, 10, false, false);
  text.Update(50);
  EXPECT_EQ(segments[0].state, CLinkTextItem::kSelected);
  // The same text laid out anew: the selection has to be carried over to the rebuilt segments.
  ASSERT_TRUE(text.ChangeText("@12[One] two @13[Three]", HA_JUSTIFY, VA_TOP));
  EXPECT_EQ(text.GetSegments()[0].state, CLinkTextItem::kSelected);
  Mouse(three.x, three.y, true, false);
  text.Update(60);
  EXPECT_EQ(text.GetSegments()[0].state, CLinkTextItem::kNormal);
  EXPECT_EQ(text.GetSegments()[1].state, CLinkTextItem::kSelected);
}

TEST_F(ControlItems, TheScrollOffsetMovesTheLinksHitAreas) {
  CLinkTextItem text;
  ASSERT_TRUE(text.Create("Card", "@7[Seven]", 0, 0.1f, 0.1f, 0.8f, 0.2f));
  const CLinkTextItem::Segment& link = text.GetSegments().at(0);
  const int x = 80 + (link.left + link.right) / 2;
  const int y = 60 + (link.top + link.bottom) / 2;
  // An offset of 40 moves the link up 40 rows, so its old place is empty and y - 40 hits it.
  text.SetScrollOffset(40);
  Mouse(x, y, false, false);
  text.Update(0);
  EXPECT_EQ(text.GetSegments()[0].state, CLinkTextItem::kNormal);
  Mouse(x, y - 40, false, false);
  text.Update(10);
  EXPECT_EQ(text.GetSegments()[0].state, CLinkTextItem::kHovered);
  text.OnPaint();
}

TEST_F(ControlItems, ASixteenDigitCardNumberFailsTheBuild) {
  CLinkTextItem text;
  // Fifteen digits parse but exceed an int, so the card is clamped to 2147483647; one more digit
  // makes Create() fail.
  EXPECT_TRUE(text.Create("Card", "@123456789012345[ok]", 0, 0.1f, 0.1f, 0.8f, 0.2f));
  EXPECT_EQ(text.GetSegments().at(0).card, 2147483647) << "kept inside the int range";
  CLinkTextItem longer;
  EXPECT_FALSE(longer.Create("Card", "@1234567890123456[no]", 0, 0.1f, 0.1f, 0.8f, 0.2f));
  EXPECT_TRUE(Logged("Erreur ( CLinkTextItem \\ BuildTextLink ) : Erreur parsing card index de fiche > 16 chiffres !"));
}

// ---- Save thumbnail ----

class ThumbnailRecorder : public CSaveManager {
 public:
  void CaptureThumbnail() override {}
  // Notes the call in place of drawing, so a test can compare position and surface.
  void DrawThumbnail(int x, int y, CSurface* surface) override { drawn.push_back({x, y, surface}); }
  struct Draw {
    int x, y;
    CSurface* surface;
  };
  std::vector<Draw> drawn;
};

TEST_F(ControlItems, ASaveItemDrawsTheThumbnailAtItsPlaceEvenWhenHidden) {
  CSaveItem none;
  Game().SetSaveManager(nullptr);
  EXPECT_FALSE(none.Create("Thumb", 0.5f, 0.5f)) << "no save manager";
  auto* saves = new ThumbnailRecorder;
  Game().SetSaveManager(saves);
  CSaveItem item;
  ASSERT_TRUE(item.Create("Thumb", 0.5f, 0.25f));
  // The size is not passed in: the item sets a quarter of the screen each way by itself.
  EXPECT_FLOAT_EQ(item.GetWidth(), 0.25f);
  EXPECT_FLOAT_EQ(item.GetHeight(), 0.25f);
  item.SetVisible(false);
  item.OnPaint();
  ASSERT_EQ(saves->drawn.size(), 1u);
  EXPECT_EQ(saves->drawn[0].x, 400);
  EXPECT_EQ(saves->drawn[0].y, 150);
  EXPECT_EQ(saves->drawn[0].surface, item.GetDrawSurface());
}

// ---- Script functions ----

TEST_F(ControlItems, ScriptsMakeAndDriveListsSlidersAndLinkTexts) {
  CScriptManager& scripts = *Game().GetScriptManager();
  // One chunk whose failing calls do not stop it: the unknown list gives -1 and the missing sprite
  // nil, and the lines after them still run. Three lines were added, so position 7 becomes 2. The
  // colour component 300 is accepted as well.
  ASSERT_EQ(scripts.DoString(
                "list = CreateLstBoxItem('Scenes', 'Spr\\\\ListBack.spr', 0, 0.1, 0.1, 0.5, 0.5)\n"
                "n = AddLstLine('Scenes', 'Kitchen')\n"
                "n = AddLstLine('Scenes', 'Hall')\n"
                "n = AddLstLine('Scenes', 'Garden')\n"
                "set = SetLstPos('Scenes', 7)\n"
                "pos = GetLstPos('Scenes')\n"
                "missing = AddLstLine('Nothing', 'x')\n"
                "slider = CreateVerticalSliderItem('Volume', 'Spr\\\\Knob.spr', 0.8, 0.1, 0.05, 0.5)\n"
                "noslider = CreateVerticalSliderItem('Bad', 'Spr\\\\Gone.spr', 0.8, 0.1, 0.05, 0.5)\n"
                "link = CreateLinkTextItem('Links', '@4[Four] and @5[Five]', 0, 0.1, 0.7, 0.8, 0.1)\n"
                "colour = SetColorLinkTextItem('Links', 255, 255, 255, 0, 255, 0, 300, 0, 0)\n"
                "memo = SetMemoSelectionLinkTextItem('Links', 1)\n"
                "save = CreateSaveItem('Thumb', 0.1, 0.1)\n"),
            0);
  EXPECT_EQ(ScriptValue("n"), "3");
  EXPECT_EQ(ScriptValue("set"), "0");
  EXPECT_EQ(ScriptValue("pos"), "2") << "clamped to the last line";
  EXPECT_EQ(ScriptValue("missing"), "-1");
  EXPECT_EQ(ScriptValue("noslider"), "nil");
  EXPECT_EQ(ScriptValue("colour"), "0");
  EXPECT_EQ(ScriptValue("memo"), "0");
  // Created as Scenes and found as scenes: the lookup ignores case.
  auto* list = dynamic_cast<CListBoxItem*>(Game().FindItem("scenes"));
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->GetBackground(), nullptr);
  EXPECT_EQ(list->GetBackground()->GetName(), "lstspr");
  EXPECT_FLOAT_EQ(list->GetWidth(), 0.5f) << "the list takes its background's size (400 x 300 of 800 x 600)";
  ASSERT_NE(list->GetScrollBar(), nullptr);
  EXPECT_EQ(list->GetScrollBar()->GetName(), "ScrollBar");
  EXPECT_EQ(Game().FindItem("ScrollBar"), nullptr) << "only the list joins the core's items";
  EXPECT_NE(dynamic_cast<CVerticalSliderItem*>(Game().FindItem("Volume")), nullptr);
  EXPECT_NE(dynamic_cast<CLinkTextItem*>(Game().FindItem("Links")), nullptr);
  ASSERT_EQ(scripts.DoString("cleared = ClearLstLines('Scenes')\npos = GetLstPos('Scenes')\n"), 0);
  EXPECT_EQ(ScriptValue("cleared"), "0");
  // Clearing sets the selection back to 0, not to the -1 of a click on no line.
  EXPECT_EQ(ScriptValue("pos"), "0");
  RunFrames(2);  // the core updates and draws them with the screen

  // A display reset loads the sprites of the list's parts and the slider's
  // knob again.
  for (CItem* item : {static_cast<CItem*>(list), Game().FindItem("Volume")}) item->PreRefresh();
  // PreRefresh() lets go of the sprites down to the parts inside the bar; Refresh() has to reach
  // just as far.
  EXPECT_EQ(list->GetScrollBar()->GetKnob()->GetSprite(), nullptr);
  for (CItem* item : {static_cast<CItem*>(list), Game().FindItem("Volume")}) item->Refresh();
  EXPECT_NE(list->GetScrollBar()->GetKnob()->GetSprite(), nullptr);
  EXPECT_NE(dynamic_cast<CSprItem*>(list->GetBackground())->GetSprite(), nullptr);
  EXPECT_NE(dynamic_cast<CVerticalSliderItem*>(Game().FindItem("Volume"))->GetKnob().GetSprite(), nullptr);
}

}  // namespace
}  // namespace gameboot
