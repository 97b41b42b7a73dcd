/*
 * Shows message boxes on an interface, feeds it mouse frames and checks where the box sits, what
 * it blocks and what its buttons answer. The box is reached through static CMsgBox calls, so one
 * box, its background file and its button presets are shared between interfaces and between tests;
 * the fixtures set them in SetUp and clear them in TearDown. A test opens a box from a literal
 * text (ShowMessageTBox) or a text id (ShowMessageHBox), moves and presses with Frame, and
 * compares what TakeLog returns. Taking the log also empties it, so each check covers only the
 * steps since the last one.
 */
#include "scene/MsgBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "InterfaceFixture.h"
#include "files/TextTable.h"
#include "files/TextTableWriter.h"
#include "script/ScriptManager.h"

namespace widgettest {
namespace {

// Sizes are fractions of an 800 x 600 screen: the 360 x 180 background gives 0.45 x 0.3, so a
// centred box starts at x = 0.275 and y = 0.35.
constexpr float kBoxWidth = 360.0f / 800.0f;
constexpr float kBoxHeight = 180.0f / 600.0f;

// Looks at direct children only and compares bare pointers.
bool Holds(const CWidgetContainer* root, const CWidget* widget) {
  const auto& children = root->GetChildren();
  return std::find(children.begin(), children.end(), widget) != children.end();
}

// Gives the boxes a background of known size. The block in SetUp and the two constants above must
// change together, or the centring checks fail.
class MsgBoxTest : public InterfaceFixture {
 protected:
  void SetUp() override {
    InterfaceFixture::SetUp();
    PutSprite("Spr\\Popup.spr", {{spritetest::Block(360, 180), 0, 0}});
    CMsgBox::SetBackgroundFile("Spr\\Popup.spr");
  }
  // The background name is static and would carry over into the next test.
  void TearDown() override {
    CMsgBox::SetBackgroundFile("");
    InterfaceFixture::TearDown();
  }
};

// Covers one box from opening to closing, with a widget outside it as witness. Outside spans 0 to
// 0.2, so frames at 0.1 hit it while those at 0.5 hit the box.
TEST_F(MsgBoxTest, ABoxIsCentredInTheRootAndModal) {
  CWidget* outside = AddWidget("Outside", 0.0f, 0.0f, 0.2f, 0.2f, "Lamp");
  auto* lamp = static_cast<TestItem*>(outside->GetItem());
  iface->ShowMessageTBox(1, 0, "Hello", 0.7f, 0.2f, nullptr, 0, -1);
  CWidgetContainer* box = CMsgBox::GetBox();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(iface->IsMessageBoxOpen());
  EXPECT_EQ(iface->GetModalWidget(), box);
  EXPECT_TRUE(Holds(iface->GetRoot(), box));
  EXPECT_EQ(iface->GetRoot()->GetChildren().back(), box) << "put last, over every other widget";
  EXPECT_NEAR(box->GetWidth(), kBoxWidth, 1e-6f);
  EXPECT_NEAR(box->GetX(), (1 - kBoxWidth) / 2, 1e-6f);
  EXPECT_NEAR(box->GetY(), (1 - kBoxHeight) / 2, 1e-6f);
  EXPECT_EQ(CMsgBox::GetButtonItem(1), nullptr) << "a literal text of kind 0 has no button";

  // Counted after the box opens, so only the three frames under the modal box can change it.
  const int updates = lamp->updates;
  Frame(0.1f, 0.1f);
  Frame(0.1f, 0.1f, true);
  Frame(0.1f, 0.1f);
  EXPECT_EQ(TakeLog(), "") << "the widgets outside the box hear nothing";
  EXPECT_EQ(lamp->updates, updates) << "nor are they updated";
  // The frame before this one had the button up, so this is a fresh press; a single frame brings
  // both the Enter and the Clic.
  Frame(0.5f, 0.5f, true);
  EXPECT_EQ(TakeLog(), "MessageBox:Enter:MsgBox_Bg:0;N1;MessageBox:Clic:MsgBox_Bg:1;N3;") << "the box's background answers";

  iface->CloseMessageBox();
  EXPECT_FALSE(iface->IsMessageBoxOpen());
  EXPECT_FALSE(Holds(iface->GetRoot(), box));
  EXPECT_FALSE(box->IsVisible());
  EXPECT_EQ(CMsgBox::GetBox(), box) << "closing keeps the box for the next build to replace";
  // The press made over the box is still held when the box closes. Letting go over Outside
  // therefore logs a Release there with no Clic before it.
  Frame(0.1f, 0.1f, false);
  EXPECT_EQ(TakeLog(), "Outside:Enter:Lamp:0;N1;Outside:Release:Lamp:1;N4;");
}

// Child sizes are fractions of the box, so a box of width 0 would turn a plain division into
// infinity or NaN; the loop looks for either.
TEST_F(MsgBoxTest, AMissingBackgroundGivesABoxOfNoSizeAndNothingDividesByIt) {
  CMsgBox::SetBackgroundFile("Spr\\Missing.spr");
  CMsgBox::SetButtonPreset(4, "Spr\\Missing.spr", 185);
  CMsgBox::SetButtonPreset(3, "Spr\\Missing.spr", 186);
  iface->ShowMessageTBox(1, 1, "Hello", 0.7f, 0.2f, nullptr, 0, -1);
  CWidgetContainer* box = CMsgBox::GetBox();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetWidth(), 0.0f);
  for (const CWidget* child : box->GetChildren()) {
    EXPECT_TRUE(std::isfinite(child->GetWidth()) && std::isfinite(child->GetHeight())) << child->GetName();
  }
  // The middle of the screen is where a box of any size would be centred, which makes it the
  // strictest point for the hit test.
  Frame(0.5f, 0.5f, true);
  iface->Draw();
  CMsgBox::Draw();
  EXPECT_EQ(TakeLog(), "") << "a box of no size is never under the mouse";
  // The base TearDown resets only the background, so the presets changed here are put back by
  // hand.
  CMsgBox::SetButtonPreset(4, "", -1);
  CMsgBox::SetButtonPreset(3, "", -1);
}

// Two interfaces share the one static box. Building the second must close the first interface's
// state and unhook the old box from its root, or that root would hold a dangling child.
TEST_F(MsgBoxTest, ANewBoxTakesTheOpenOneOutOfTheInterfaceShowingIt) {
  RecordingInterface other(640, 480);
  ASSERT_TRUE(other.Create(""));
  iface->ShowMessageTBox(1, 0, "First", 0.7f, 0.2f, nullptr, 0, -1);
  other.ShowMessageTBox(1, 0, "Second", 0.7f, 0.2f, nullptr, 0, -1);
  EXPECT_FALSE(iface->IsMessageBoxOpen());
  EXPECT_EQ(iface->GetModalWidget(), nullptr);
  EXPECT_EQ(iface->GetRoot()->GetChildren().size(), 0u) << "no container keeps the destroyed box";
  EXPECT_TRUE(other.IsMessageBoxOpen());

  // The order matters: the interface that no longer shows the box ends first and must leave it
  // alone, then the one showing it ends and destroys it.
  iface->End();
  EXPECT_NE(CMsgBox::GetBox(), nullptr) << "a box shown by another interface survives this one's end";
  other.End();
  EXPECT_EQ(CMsgBox::GetBox(), nullptr);
}

// Kinds 7 and 9 build nothing. With no earlier box the interface stays closed; after a closed one,
// the same pointer comes back visible, still the box built for "Once".
TEST_F(MsgBoxTest, AnUnknownKindBuildsNothingAndTheLastBoxIsShownAgain) {
  iface->ShowMessageTBox(1, 7, "Nothing", 0.7f, 0.2f, nullptr, 0, -1);
  EXPECT_EQ(CMsgBox::GetBox(), nullptr);
  EXPECT_FALSE(iface->IsMessageBoxOpen()) << "no box at all: the state stays";
  iface->ShowMessageTBox(1, 0, "Once", 0.7f, 0.2f, nullptr, 0, -1);
  CWidgetContainer* box = CMsgBox::GetBox();
  iface->CloseMessageBox();
  iface->ShowMessageTBox(1, 9, "Again", 0.7f, 0.2f, nullptr, 0, -1);
  EXPECT_EQ(CMsgBox::GetBox(), box);
  EXPECT_TRUE(iface->IsMessageBoxOpen());
  EXPECT_TRUE(box->IsVisible());
}

}  // namespace
}  // namespace widgettest

namespace widgettest {
namespace {

// The arguments of one answer callback in call order: the number given first when showing the box,
// the button's number, and the user value passed along with the callback.
struct Answer {
  int first, button, user;
};
// Global because the box takes a plain function pointer, which can't capture the test's state;
// SetUp empties it.
std::vector<Answer> g_answers;
void RecordAnswer(int first, int button, int user) { g_answers.push_back({first, button, user}); }

// Boxes with buttons: their pictures, the label texts 185 and 186 and a message 12.
class MsgBoxButtonTest : public MsgBoxTest {
 protected:
  // The base SetUp has to come first, since the sprites and the text table go into the core and
  // folder it prepares.
  void SetUp() override {
    MsgBoxTest::SetUp();
    PutSprite("Spr\\Left.spr", {{spritetest::Block(80, 30, spritetest::kRed), 0, 0},
                                {spritetest::Block(80, 30, spritetest::kGreen), 0, 0}});
    PutSprite("Spr\\Right.spr", {{spritetest::Block(80, 30, spritetest::kBlue), 0, 0}});
    CTextTableWriter texts;
    texts.Add(12, "Leave the game?");
    texts.Add(185, "Yes");
    texts.Add(186, "No");
    const std::string bytes = texts.ToBytes();
    PutFile("TXT.BIN", std::vector<uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_TRUE(core->GetTextTable().Load(core->GetFileManager(), "TXT.BIN"));
    CMsgBox::SetButtonPreset(1, "Spr\\Left.spr", 185);
    CMsgBox::SetButtonPreset(2, "Spr\\Right.spr", 186);
    CMsgBox::SetButtonPreset(3, "Spr\\Right.spr", 186);
    CMsgBox::SetButtonPreset(4, "Spr\\Left.spr", 185);
    g_answers.clear();
  }
  // Presets are static like the background, so the four set above are emptied before the base
  // fixture goes down.
  void TearDown() override {
    for (int preset = 1; preset <= 4; ++preset) CMsgBox::SetButtonPreset(preset, "", -1);
    MsgBoxTest::TearDown();
  }
  // The centre of a widget of the box, in screen fractions.
  void CentreOf(const char* name, float& x, float& y) {
    // Child sizes are fractions of the box, placed positions fractions of the screen. A child 0.5
    // wide in a box 0.45 wide thus adds 0.5 * 0.45 / 2 = 0.1125 to its placed x.
    CWidgetContainer* box = CMsgBox::GetBox();
    CWidget* widget = box->FindByName(name);
    // A failed assertion leaves only this helper; the calling test goes on with x and y unchanged.
    ASSERT_NE(widget, nullptr) << name;
    // Brings the placed position up to date before it is read below.
    box->PlaceChild(widget);
    x = widget->GetPlacedX() + widget->GetWidth() * box->GetWidth() / 2;
    y = widget->GetPlacedY() + widget->GetHeight() * box->GetHeight() / 2;
  }
};

TEST_F(MsgBoxButtonTest, ButtonsArePlacedByTheirNumberAndTheKind) {
  // A secondLayout of -1 means there is no second button to check.
  struct Case {
    int kind;
    std::vector<const char*> buttons;
    int firstLayout;
    int secondLayout;
    const char* why;
  } cases[] = {
      {0, {"MsgBox_Button1"}, 3, -1, "one button from a text id, alone at the bottom centre"},
      {2, {"MsgBox_Button1", "MsgBox_Button2"}, 12, 13, "the first of two at the bottom left, the second right"},
      {3, {"MsgBox_Button1", "MsgBox_Button2", "MsgBox_Button3"}, 12, 3, "the second of three at the bottom centre"},
  };
  for (const Case& c : cases) {
    iface->ShowMessageHBox(1, c.kind, 12, 0.7f, 0.2f, nullptr, 0, -1);
    CWidgetContainer* box = CMsgBox::GetBox();
    ASSERT_NE(box, nullptr) << c.why;
    // Also asks for the numbers past the expected count: kind 2 must have buttons 1 and 2 and a
    // null button 3.
    for (int n = 1; n <= 3; ++n) {
      const bool present = n <= int(c.buttons.size());
      EXPECT_EQ(CMsgBox::GetButtonItem(n) != nullptr, present) << c.why << ", button " << n;
    }
    EXPECT_EQ(box->FindByName("MsgBox_Button1")->GetLayoutMode(), c.firstLayout) << c.why;
    if (c.buttons.size() == 1) {
      float x = 0, y = 0;
      CentreOf("MsgBox_Button1", x, y);
      // The tolerance of 0.002 is 1.6 pixels on an 800 pixel screen, which leaves room for
      // rounding to whole pixels.
      EXPECT_NEAR(x, box->GetX() + box->GetWidth() / 2, 0.002f) << "a lone button under the middle of the text";
    }
    if (c.secondLayout != -1) {
      EXPECT_EQ(box->FindByName("MsgBox_Button2")->GetLayoutMode(), c.secondLayout) << c.why;
    }
    const CWidget* label = box->FindByName("MsgBox_Txt1");
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->IsEnabled()) << "labels let the clicks through";
    iface->CloseMessageBox();
  }
  // The first case had a button for the same kind 0, so it is the text id that brings it, not the
  // kind.
  iface->ShowMessageTBox(1, 0, "Literal", 0.7f, 0.2f, nullptr, 0, -1);
  EXPECT_EQ(CMsgBox::GetButtonItem(1), nullptr) << "a literal text of kind 0 has no button";
}

// Follows a click through its stages: widget events at the press, owner script events once
// dispatched, and the answer callback at the release.
TEST_F(MsgBoxButtonTest, ReleasingAButtonAnswersWithItsNumberAndItsEventsReachTheOwnerScript) {
  iface->ShowMessageHBox(5, 2, 12, 0.7f, 0.2f, &RecordAnswer, 77, 0);
  EXPECT_EQ(CMsgBox::GetOwnerScript(), 0) << "no current interface whose script could stand for 0";
  // Drops the first box so that the owner is worked out afresh, now with a current interface.
  CMsgBox::Destroy();
  core->SetInterface(iface.get());
  iface->ShowMessageHBox(5, 2, 12, 0.7f, 0.2f, &RecordAnswer, 77, 0);
  EXPECT_EQ(CMsgBox::GetOwnerScript(), iface->GetScriptHandle()) << "0 stands for the current interface's script";
  float x = 0, y = 0;

  CentreOf("MsgBox_Txt", x, y);
  Click(x, y);
  EXPECT_TRUE(g_answers.empty()) << "the message text is not a button";
  EXPECT_EQ(TakeLog(), "MessageBox:Enter:MsgBox_Bg:0;N1;MessageBox:Clic:MsgBox_Bg:1;N3;MessageBox:Release:MsgBox_Bg:1;N4;")
      << "the mouse passes through the text to the background";

  CentreOf("MsgBox_Button2", x, y);
  Frame(x, y, true);
  EXPECT_TRUE(g_answers.empty()) << "pressing does not answer";
  // The button's events wait in the script manager's queue; without this call the two action
  // entries would be missing from the log.
  core->GetScriptManager()->DispatchEvents();
  EXPECT_EQ(TakeLog(), "MessageBox:Leave:MsgBox_Bg:0;N2;MsgBox_Button2:Enter:MsgBox_Button2:0;N1;MsgBox_Button2:Clic:MsgBox_Button2:1;N3;"
                       "action MsgBox_Button2:Clic;action MsgBox_Button2:Focus;")
      << "the widget hears the click at once, the owner script the button's queued events";
  Frame(x, y, false);
  ASSERT_EQ(g_answers.size(), 1u);
  EXPECT_EQ(g_answers[0].first, 5);
  EXPECT_EQ(g_answers[0].button, 2);
  EXPECT_EQ(g_answers[0].user, 77);
  EXPECT_EQ(TakeLog(), "MsgBox_Button2:Release:MsgBox_Button2:1;N4;");

  CentreOf("MsgBox_Button1", x, y);
  // Here the left button stays up and the last argument presses the right one; the next frame lets
  // it go.
  Frame(x, y, false, true);
  Frame(x, y, false, false);
  ASSERT_EQ(g_answers.size(), 2u) << "the right button answers too";
  EXPECT_EQ(g_answers[1].button, 1);

  // The point 0.02 lies left of and above the box, which starts at 0.275 and 0.35.
  Frame(0.02f, 0.02f, true);
  Frame(0.02f, 0.02f, false);
  EXPECT_EQ(g_answers.size(), 2u) << "clicks outside the box are not delivered";
  // The core was handed a bare pointer, so it is taken back before the fixture ends the interface.
  core->SetInterface(nullptr);
}

}  // namespace
}  // namespace widgettest

namespace widgettest {
namespace {

// The script builds a new box from inside the Clic of the old one, so the clicked widget is
// destroyed while its own event is still being delivered.
TEST_F(MsgBoxTest, AScriptThatReplacesTheBoxOnAClickLeavesNoWidgetBehind) {
  core->SetInterface(iface.get());
  core->GetScriptManager()->DoString(R"(
function IFACE.WidgetNotify(widget, event, item, text)
  LOG = LOG .. widget .. ":" .. event .. ";"
  if event == "Clic" then ShowMessageTBox(1, "", "Again", 0, 0) end
end
)");
  iface->ShowMessageTBox(1, 0, "First", 0.7f, 0.2f, nullptr, 0, -1);
  Frame(0.5f, 0.5f);
  Frame(0.5f, 0.5f, true);
  // rfind with position 0 tests for a prefix; what the replacement logs after the Clic is left
  // open.
  EXPECT_EQ(TakeLog().rfind("MessageBox:Enter;N1;MessageBox:Clic;", 0), 0u);
  // The clicked box is gone; the interface goes on with the new one only.
  EXPECT_TRUE(iface->IsMessageBoxOpen());
  EXPECT_EQ(iface->GetModalWidget(), CMsgBox::GetBox());
  // Hover may be empty or already on the new box, but must not still point at the destroyed one.
  EXPECT_TRUE(iface->GetHoveredWidget() == nullptr || iface->GetHoveredWidget() == CMsgBox::GetBox());
  // Replaces the handler, otherwise the next click would build yet another box.
  core->GetScriptManager()->DoString("function IFACE.WidgetNotify(widget, event) LOG = LOG .. event .. ';' end");
  // Lets go of the button held since the first click, so that the next frame counts as a new
  // press.
  Frame(0.5f, 0.5f);
  Frame(0.5f, 0.5f, true);
  EXPECT_NE(TakeLog().find("Clic;"), std::string::npos) << "the new box takes the next click";
  core->SetInterface(nullptr);
}

}  // namespace
}  // namespace widgettest

namespace widgettest {
namespace {

std::vector<std::array<float, 4>> g_steering;
// Copies the four floats, because the array belongs to the caller.
void RecordSteering(const float rect[4]) { g_steering.push_back({rect[0], rect[1], rect[2], rect[3]}); }

// Opening a box reports an empty steering area and closing it reports the full 0 to 1 range on
// both axes, one call each.
TEST_F(MsgBoxTest, ThePanoramaDoesNotTurnWhileABoxIsOpen) {
  g_steering.clear();
  CInterface::SetSteeringArea(&RecordSteering);
  iface->ShowMessageTBox(1, 0, "Hello", 0.7f, 0.2f, nullptr, 0, -1);
  iface->CloseMessageBox();
  // Unhooked before the ASSERT, which would leave the test early and keep the recorder installed
  // for later tests.
  CInterface::SetSteeringArea(nullptr);
  ASSERT_EQ(g_steering.size(), 2u);
  EXPECT_EQ(g_steering[0], (std::array<float, 4>{0, 0, 0, 0}));
  EXPECT_EQ(g_steering[1], (std::array<float, 4>{0, 1, 0, 1}));
}

}  // namespace
}  // namespace widgettest
