/*
 * Asks the game core for one transition of each listed type and checks the class and length of
 * what it gives, or that it gives nothing.
 */
#include <gtest/gtest.h>

#include "game/GameCore.h"
#include "scene/DissolveTransition.h"
#include "scene/FaderTransition.h"

namespace {

// The game's transition types: the effect and its length, or nothing.
TEST(TransitionFactory, EachTypeGivesItsEffectAndLengthOrNothing) {
  struct Case {
    int type;
    bool fade;
    int duration;  // 0: no object
  } cases[] = {{1, false, 350},      {25, false, 350},     {10, false, 2000}, {32000, true, 700},
               {32001, true, 700},   {33000, true, 2000},  {5, false, 0},     {15, false, 0},
               {20, false, 0},       {30, false, 0},       {35, false, 0},    {2, false, 0},
               {31999, false, 0}};
  CGameCore* game = new CGameCore;
  CCore::SetInstance(game);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    CScreenTransition* made = game->CreateTransition(c.type);
    // A duration of 0 marks a type without an effect; such a row ends here, before the pointer is
    // used.
    if (c.duration == 0) {
      EXPECT_EQ(made, nullptr);
      continue;
    }
    ASSERT_NE(made, nullptr);
    // The factory returns the general screen transition, so the length is read through a checked
    // cast to CTransition. Each effect must then be exactly one of fader and dissolve.
    auto* transition = dynamic_cast<CTransition*>(made);
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->GetDuration(), c.duration);
    EXPECT_EQ(dynamic_cast<CFaderTransition*>(made) != nullptr, c.fade);
    EXPECT_EQ(dynamic_cast<CDissolveTransition*>(made) != nullptr, !c.fade);
    if (c.fade) {
      EXPECT_EQ(static_cast<CFaderTransition*>(made)->GetScriptHandle(), -1) << "notifies nobody";
    }
  }
  CCore::SetInstance(nullptr);
}

}  // namespace
