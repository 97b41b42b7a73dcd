#pragma once

#include <gtest/gtest.h>

#include "game/CombiTable.h"
#include "game/WorkshopStore.h"

// A small store of every kind of content, as saved at 10000 ms: objects on
// two pages, in the pile, with the companion and in hand, and the counters.
inline void FillSmallWorkshopStore() {
  workshop::WorkshopState& state = workshop::GetWorkshopState();
  state.pages[2][{3, 1}] = {"Couteau", 7, 8500};
  state.pages[2][{0, 2}] = {"Briquet", 9, 10000};
  state.pages[7][{6, 3}] = {"Eau", -1, 4000};
  state.handPile = {{"Huitre", 11, 9990}, {"Perle", 12, 2000}};
  state.companion = {"Zib", -1, 0};
  state.held = {"Lentille", 13, 9000};
  state.heldSpriteFile = "Spr\\Lentille.spr";
  state.currentCombination = 40;
  state.currentDecomposition = -1;
  state.currentPage = 2;
  state.oysterCount = 3;
  state.reservedCounter = 4;
  state.comic04Given = 1;
  state.combi49BonusGiven = 1;
  state.combi41BonusGiven = 0;
  state.encyclopediaAlertGiven = true;
  state.resultCounts = {{"Perle", 2}, {"Feu", 1}};
}

// A new store whose lookups and saved state use a table of the test's own,
// emptied again after the test.
class WorkshopStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    workshop::ResetWorkshopStore();
    workshop::UseCombiTable(&table);
  }
  void TearDown() override {
    workshop::UseCombiTable(nullptr);
    workshop::ResetWorkshopStore();
  }

  CCombiTable table;
};
