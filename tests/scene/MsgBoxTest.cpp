#include "scene/MsgBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "InterfaceFixture.h"

namespace widgettest {
namespace {

constexpr float kBoxWidth = 360.0f / 800.0f;
constexpr float kBoxHeight = 180.0f / 600.0f;

bool Holds(const CWidgetContainer* root, const CWidget* widget) {
  const auto& children = root->GetChildren();
  return std::find(children.begin(), children.end(), widget) != children.end();
}

class MsgBoxTest : public InterfaceFixture {
 protected:
  void SetUp() override {
    InterfaceFixture::SetUp();
    PutSprite("Spr\\Popup.spr", {{spritetest::Block(360, 180), 0, 0}});
    CMsgBox::SetBackgroundFile("Spr\\Popup.spr");
  }
  void TearDown() override {
    CMsgBox::SetBackgroundFile("");
    InterfaceFixture::TearDown();
  }
};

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

  const int updates = lamp->updates;
  Frame(0.1f, 0.1f);
  Frame(0.1f, 0.1f, true);
  Frame(0.1f, 0.1f);
  EXPECT_EQ(TakeLog(), "") << "the widgets outside the box hear nothing";
  EXPECT_EQ(lamp->updates, updates) << "nor are they updated";
  Frame(0.5f, 0.5f, true);
  EXPECT_EQ(TakeLog(), "MessageBox:Enter:MsgBox_Bg:0;N1;MessageBox:Clic:MsgBox_Bg:1;N3;") << "the box's background answers";

  iface->CloseMessageBox();
  EXPECT_FALSE(iface->IsMessageBoxOpen());
  EXPECT_FALSE(Holds(iface->GetRoot(), box));
  EXPECT_FALSE(box->IsVisible());
  EXPECT_EQ(CMsgBox::GetBox(), box) << "closing keeps the box for the next build to replace";
  Frame(0.1f, 0.1f, false);
  EXPECT_EQ(TakeLog(), "Outside:Enter:Lamp:0;N1;Outside:Release:Lamp:1;N4;");
}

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
  Frame(0.5f, 0.5f, true);
  iface->Draw();
  CMsgBox::Draw();
  EXPECT_EQ(TakeLog(), "") << "a box of no size is never under the mouse";
  CMsgBox::SetButtonPreset(4, "", -1);
  CMsgBox::SetButtonPreset(3, "", -1);
}

TEST_F(MsgBoxTest, ANewBoxTakesTheOpenOneOutOfTheInterfaceShowingIt) {
  RecordingInterface other(640, 480);
  ASSERT_TRUE(other.Create(""));
  iface->ShowMessageTBox(1, 0, "First", 0.7f, 0.2f, nullptr, 0, -1);
  other.ShowMessageTBox(1, 0, "Second", 0.7f, 0.2f, nullptr, 0, -1);
  EXPECT_FALSE(iface->IsMessageBoxOpen());
  EXPECT_EQ(iface->GetModalWidget(), nullptr);
  EXPECT_EQ(iface->GetRoot()->GetChildren().size(), 0u) << "no container keeps the destroyed box";
  EXPECT_TRUE(other.IsMessageBoxOpen());

  iface->End();
  EXPECT_NE(CMsgBox::GetBox(), nullptr) << "a box shown by another interface survives this one's end";
  other.End();
  EXPECT_EQ(CMsgBox::GetBox(), nullptr);
}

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
