#pragma once

#include <gtest/gtest.h>

#include "game/CombiTable.h"
#include "game/WorkshopStore.h"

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
