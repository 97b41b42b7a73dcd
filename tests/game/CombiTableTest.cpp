/*
 * Tests the table that combines named items by recipe and takes them apart again. A pair opens a
 * combination on a recipe, further items may move it onto another, a commit remembers what went
 * in, and a decomposition gives that back. The later tests work on the save record, with bytes
 * built or patched by hand. The id counter is static and shared by all tables of the process, so
 * the tests compare ids with one another or with values read beforehand, and the last test puts
 * the counter back after loading others.
 */
#include "game/CombiTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "game/CombiRecipes.h"

namespace {

// The defaults are the id and stamp that a recipe's own elements carry, so a default item cannot
// be told from an empty place by them. Tests that follow an item through the table give it an id
// and a stamp of its own.
WorkshopItem Item(const std::string& name, int32_t id = -1, uint32_t stamp = 0xFFFFFFFFu) { return {name, id, stamp}; }

// The table keeps the position of a walk with the combination, so this moves the combination's
// current element and leaves it past the end. Components come before results, marked "c:" and
// "r:". An unknown id gives an empty list.
std::vector<std::string> Walk(CCombiTable& table, int32_t id) {
  std::vector<std::string> seen;
  for (CombiStep step = table.GetFirstElement(id); step.kind != CombiElementKind::None; step = table.GetNextElement(id)) {
    seen.push_back((step.kind == CombiElementKind::Component ? "c:" : "r:") + step.element.name);
  }
  return seen;
}

std::vector<int32_t> States(const std::vector<CombiElement>& list) {
  std::vector<int32_t> states;
  for (const CombiElement& element : list) states.push_back(element.state);
  return states;
}

// Opens a combination of the first item with the second and adds the rest.
int32_t Combine(CCombiTable& table, const std::vector<std::string>& names) {
  int slotA, slotB;
  const CombiOpened opened = table.BeginCombination(Item(names[0]), Item(names[1]), slotA, slotB);
  if (!opened.found) return -1;
  for (size_t i = 2; i < names.size(); ++i) {
    // A refused item leaves the combination open in the table on its earlier recipe, although the
    // caller gets only -1.
    if (table.AddToCombination(opened.id, Item(names[i])) < 0) return -1;
  }
  return opened.id;
}

// Records hold ages measured back from now, not the stamps themselves, so two records can be
// compared byte for byte only when both were saved with the proper clock. The fixed default takes
// care of that.
std::string Record(const CCombiTable& table, uint32_t now = 1000) {
  CByteWriter out;
  table.Save(out, now);
  return out.Take();
}

TEST(CombiRecipeSet, HasTheGamesRecipesToolsAndDecomposableItems) {
  CCombiTable table;
  const CombiRecipeMap& recipes = table.Recipes();
  ASSERT_EQ(recipes.size(), 169u);
  for (int n = 93; n <= 98; ++n) EXPECT_EQ(recipes.count("Combi" + std::to_string(n)), 0u) << n;

  std::map<size_t, int> byComponents, byResults;
  std::set<std::string> tools, components, results;
  size_t componentCount = 0, resultCount = 0, keptCount = 0;
  for (const auto& [name, recipe] : recipes) {
    ++byComponents[recipe.components.size()];
    ++byResults[recipe.results.size()];
    componentCount += recipe.components.size();
    resultCount += recipe.results.size();
    for (const CombiElement& e : recipe.components) {
      EXPECT_EQ(e.state, kCombiUnknown);
      EXPECT_EQ(e.instanceId, -1);
      EXPECT_EQ(e.timeStamp, 0xFFFFFFFFu);
      components.insert(e.name);
      if (e.kept) {
        ++keptCount;
        tools.insert(e.name);
      }
    }
    for (const CombiElement& e : recipe.results) {
      EXPECT_EQ(e.state, kCombiUnknown);
      EXPECT_FALSE(e.kept);
      results.insert(e.name);
    }
  }
  // The totals follow from the two size maps below: 75*2 + 53*3 + 19*4 + 22*5 = 495 components and
  // 162 + 5*2 + 3 + 4 = 179 results, each over the same 169 recipes. A changed recipe therefore
  // usually needs several of these numbers changed together.
  EXPECT_EQ(componentCount, 495u);
  EXPECT_EQ(resultCount, 179u);
  EXPECT_EQ(keptCount, 28u);
  EXPECT_EQ(tools.size(), 12u);
  EXPECT_EQ(byComponents, (std::map<size_t, int>{{2, 75}, {3, 53}, {4, 19}, {5, 22}}));
  EXPECT_EQ(byResults, (std::map<size_t, int>{{1, 162}, {2, 5}, {3, 1}, {4, 1}}));

  std::set<std::string> all = components;
  all.insert(results.begin(), results.end());
  EXPECT_EQ(components.size(), 124u);
  EXPECT_EQ(results.size(), 66u);
  // 124 component names and 66 result names make 190, but only 162 differ: 28 names are both a
  // result of one recipe and a component of some recipe.
  EXPECT_EQ(all.size(), 162u);

  int bracketed = 0;
  std::set<std::string> decomposable;
  for (const BuiltInRecipe& recipe : BuiltInRecipes()) {
    for (const std::string result : recipe.results) {
      if (result[0] != '[') continue;
      ++bracketed;
      // Cuts off both brackets: "[Necklace]" has 10 characters, and 8 from position 1 give
      // "Necklace". The set is smaller than the count because several recipes can give the same
      // item.
      decomposable.insert(result.substr(1, result.size() - 2));
    }
  }
  EXPECT_EQ(bracketed, 89);
  EXPECT_EQ(decomposable.size(), 25u);
  for (const std::string& name : decomposable) EXPECT_TRUE(table.IsDecomposable(name)) << name;
}

TEST(CombiRecipeSet, DecomposableNamesComeFromAnyBracketedResult) {
  CCombiTable table;
  const std::pair<const char*, bool> cases[] = {
      {"Briquet", true}, {"FeuPretAPartir", true}, {"Couteau", false}, {"Lanterne", false}, {"briquet", false}};
  // Names are matched exactly, so "briquet" is not "Briquet".
  for (const auto& [name, expected] : cases) EXPECT_EQ(table.IsDecomposable(name), expected) << name;
}

// Name order is the order of text, not of numbers: Combi158 comes before Combi68 because '1' is
// below '6'. Briquet and Lichen alone therefore open Combi158, and only Houille brings the
// combination to the Combi68 expected here.
TEST(CombiTable, OpensTheFirstFittingRecipeInNameOrder) {
  struct Case {
    std::vector<std::string> items;
    std::string recipe;
    std::vector<std::string> walk;
  };
  const Case cases[] = {
      {{"NoixDeCoco", "Couteau"}, "Combi11", {"c:NoixDeCoco", "c:Couteau", "r:NoixDeCocoEpluchee", "r:FibresDeCoco"}},
      {{"Briquet", "Lichen", "Houille"}, "Combi68", {"c:Briquet", "c:Lichen", "c:Houille", "r:FeuPretAPartir"}},
      {{"Lentille", "Lichen", "Houille"}, "Combi83", {"c:Lentille", "c:Lichen", "c:Houille", "r:FeuPretAPartir"}},
      {{"Zib", "Matelas"}, "Combi41", {"c:Zib", "c:Matelas", "r:ZibSurMatelas"}},
      {{"Zib", "Couteau"}, "Combi39", {"c:Zib", "c:Couteau", "r:ZibTenantUnCouteau"}},
  };
  for (const Case& c : cases) {
    CCombiTable table;
    const int32_t id = Combine(table, c.items);
    ASSERT_GE(id, 0) << c.recipe;
    EXPECT_EQ(table.GetRecipeName(id), c.recipe);
    EXPECT_EQ(Walk(table, id), c.walk) << c.recipe;
    EXPECT_TRUE(table.IsCombinationComplete(id)) << c.recipe;
  }
  CCombiTable table;
  CombiElement found;
  ASSERT_TRUE(table.FindComponent(Combine(table, {"NoixDeCoco", "Couteau"}), "Couteau", found));
  EXPECT_TRUE(found.kept);
  // The kept flag belongs to a place in a recipe, not to the item: Zib is kept when joined with
  // Matelas but not when joined with Couteau.
  ASSERT_TRUE(table.FindComponent(Combine(table, {"Zib", "Matelas"}), "Zib", found));
  EXPECT_TRUE(found.kept);
  ASSERT_TRUE(table.FindComponent(Combine(table, {"Zib", "Couteau"}), "Zib", found));
  EXPECT_FALSE(found.kept);
}

TEST(CombiTable, AddedItemsMoveTheCombinationOntoAnotherRecipe) {
  CCombiTable table;
  int slotA, slotB;
  const CombiOpened opened = table.BeginCombination(Item("Briquet", 7, 70), Item("Lichen", 8, 80), slotA, slotB);
  ASSERT_TRUE(opened.found);
  EXPECT_EQ(table.GetRecipeName(opened.id), "Combi158");
  EXPECT_EQ(slotA, 0);
  EXPECT_EQ(slotB, 1);
  EXPECT_FALSE(table.IsCombinationComplete(opened.id));
  // These are the states in the shared recipe, which record what has been discovered. They are
  // separate from the states in the combination itself.
  EXPECT_EQ(States(table.Recipes().at("Combi158").components), (std::vector<int32_t>{1, 1, 0}));

  EXPECT_EQ(table.AddToCombination(opened.id, Item("Houille", 9, 90)), 2);
  EXPECT_EQ(table.GetRecipeName(opened.id), "Combi68");
  EXPECT_TRUE(table.IsCombinationComplete(opened.id));
  // Only the place the added item took becomes known in the new recipe.
  EXPECT_EQ(States(table.Recipes().at("Combi68").components), (std::vector<int32_t>{0, 0, 1}));
  // The items placed earlier must keep their id and stamp when the combination changes recipe, or
  // the table would lose track of which items went in. Lichen is present in the combination
  // although its place in Combi68 is still unknown in the recipe.
  CombiElement carried;
  ASSERT_TRUE(table.FindComponent(opened.id, "Lichen", carried));
  EXPECT_EQ(carried.instanceId, 8);
  EXPECT_EQ(carried.timeStamp, 80u);
  EXPECT_EQ(carried.state, kCombiPresent);

  // When no recipe fits the larger set, the answer is -1 and the combination stays as it was. An
  // id that is not open gives -1 too, so the result alone does not tell the two apart.
  EXPECT_EQ(table.AddToCombination(opened.id, Item("Couteau")), -1);
  EXPECT_EQ(table.GetRecipeName(opened.id), "Combi68");
  EXPECT_EQ(table.AddToCombination(12345, Item("Houille")), -1);
}

TEST(CombiTable, ItemsOfOneNameTakeTheFirstPlacesOfThatName) {
  CCombiTable table;
  int slotA, slotB;
  const CombiOpened opened = table.BeginCombination(Item("Cristal", 1), Item("Cristal", 2), slotA, slotB);
  ASSERT_TRUE(opened.found);
  EXPECT_EQ(table.GetRecipeName(opened.id), "Combi154");
  // Combi154 has five places: CleVide at 0 and Cristal at 1 to 4. The pair therefore lands on 1
  // and 2.
  EXPECT_EQ(slotA, 1);
  EXPECT_EQ(slotB, 2);
  EXPECT_EQ(table.AddToCombination(opened.id, Item("Cristal", 3)), 1);
  CombiStep step = table.GetFirstElement(opened.id);
  std::vector<int32_t> ids;
  for (; step.kind == CombiElementKind::Component; step = table.GetNextElement(opened.id)) {
    ids.push_back(step.element.instanceId);
  }
  // Item 3 took place 1 and pushed items 1 and 2 on to places 2 and 3. The -1 at either end marks
  // the places still empty, for CleVide and for a fourth Cristal.
  EXPECT_EQ(ids, (std::vector<int32_t>{-1, 3, 1, 2, -1}));
  EXPECT_FALSE(table.IsCombinationComplete(opened.id));
  EXPECT_EQ(table.AddToCombination(opened.id, Item("CleVide")), 0);
  // The added item always takes the first place of its name; the others move up.
  EXPECT_EQ(table.AddToCombination(opened.id, Item("Cristal", 4)), 1);
  EXPECT_TRUE(table.IsCombinationComplete(opened.id));
}

// Two recipes of the test's own beside the built-in ones: the first in name
// order has one place for a stone, the second two. A place holds one item,
// so two stones fit only the second, whether they come together or one
// after the other.
TEST(CombiTable, APlaceOfARecipeTakesOneItem) {
  struct Recipe {
    const char* name;
    std::vector<std::string> components;
    const char* result;
  };
  CCombiTable table;
  for (const Recipe& recipe : {Recipe{"TestOneStone", {"Stone", "Stick"}, "Axe"},
                               Recipe{"TestTwoStones", {"Stone", "Stone", "Stick"}, "Hammer"}}) {
    // The recipe must be declared before its parts: a component or result for an unknown recipe is
    // refused.
    ASSERT_TRUE(table.AddCombi(recipe.name));
    for (const std::string& component : recipe.components) {
      ASSERT_TRUE(table.AddCombiComponent(recipe.name, component));
    }
    ASSERT_TRUE(table.AddCombiResult(recipe.name, recipe.result));
  }

  int slotA, slotB;
  const CombiOpened together = table.BeginCombination(Item("Stone", 1), Item("Stone", 2), slotA, slotB);
  ASSERT_TRUE(together.found);
  EXPECT_EQ(table.GetRecipeName(together.id), "TestTwoStones");
  EXPECT_EQ(std::make_pair(slotA, slotB), std::make_pair(0, 1));

  const CombiOpened apart = table.BeginCombination(Item("Stone", 3), Item("Stick", 4), slotA, slotB);
  ASSERT_TRUE(apart.found);
  EXPECT_EQ(table.GetRecipeName(apart.id), "TestOneStone");
  // The only stone place of TestOneStone is held by item 3, so item 5 moves the combination onto
  // TestTwoStones. The returned 0 is a place in that new recipe, the first of its two for Stone.
  EXPECT_EQ(table.AddToCombination(apart.id, Item("Stone", 5)), 0);
  EXPECT_EQ(table.GetRecipeName(apart.id), "TestTwoStones");
  EXPECT_TRUE(table.IsCombinationComplete(apart.id));
  EXPECT_EQ(Walk(table, apart.id), (std::vector<std::string>{"c:Stone", "c:Stone", "c:Stick", "r:Hammer"}));
}

TEST(CombiTable, APairNoRecipeHoldsUsesNoId) {
  CCombiTable table;
  const int32_t before = CCombiTable::NextId();
  // The slots start at 5 so that the -1 expected below proves the failed call wrote them.
  int slotA = 5, slotB = 5;
  const CombiOpened opened = table.BeginCombination(Item("Couteau"), Item("Lanterne"), slotA, slotB);
  EXPECT_FALSE(opened.found);
  EXPECT_EQ(opened.id, -1);
  EXPECT_EQ(slotA, -1);
  EXPECT_EQ(slotB, -1);
  EXPECT_EQ(CCombiTable::NextId(), before);
  EXPECT_EQ(table.GetFirstCombinationId(), -1);
}

TEST(CombiTable, DeclaringRecipes) {
  CCombiTable table;
  // The recipe is unknown and the result refused, yet the bracketed name is still noted as
  // decomposable. The false return does not mean that nothing changed.
  EXPECT_FALSE(table.AddCombiResult("Nowhere", "[Trinket]"));
  EXPECT_TRUE(table.IsDecomposable("Trinket"));
  EXPECT_FALSE(table.AddCombiComponent("Nowhere", "Stone"));

  const int32_t id = Combine(table, {"NoixDeCoco", "Couteau"});
  EXPECT_EQ(States(table.Recipes().at("Combi11").components), (std::vector<int32_t>{1, 1}));
  table.CommitCombination(id);
  // Declaring a name that exists empties the recipe: its components and results go, and the ones
  // added afterwards make up the whole of it.
  EXPECT_TRUE(table.AddCombi("Combi11"));
  EXPECT_TRUE(table.Recipes().at("Combi11").components.empty());
  EXPECT_TRUE(table.Recipes().at("Combi11").results.empty());

  // Parentheses around a component mark it as kept and are not part of its name, as brackets
  // around a result mark it as decomposable.
  EXPECT_TRUE(table.AddCombiComponent("Combi11", "(Hammer)"));
  EXPECT_TRUE(table.AddCombiComponent("Combi11", "Nail"));
  EXPECT_TRUE(table.AddCombiResult("Combi11", "Box"));
  const CombiRecipe& recipe = table.Recipes().at("Combi11");
  ASSERT_EQ(recipe.components.size(), 2u);
  EXPECT_EQ(recipe.components[0].name, "Hammer");
  EXPECT_TRUE(recipe.components[0].kept);
  EXPECT_EQ(recipe.components[1].name, "Nail");
  EXPECT_FALSE(recipe.components[1].kept);
  EXPECT_FALSE(table.IsDecomposable("Box"));
}

TEST(CombiTable, WalksBeginOnResultsOrEndAtOnce) {
  CCombiTable table;
  table.AddCombi("Solo");
  table.AddCombiResult("Solo", "Pebble");
  // Solo has a result but no component, so the first step of the walk must already be a result
  // rather than an end.
  const CombiOpened solo = table.BeginDecomposition(Item("Pebble"));
  ASSERT_TRUE(solo.found);
  EXPECT_EQ(Walk(table, solo.id), (std::vector<std::string>{"r:Pebble"}));

  // Whatever id the copy of an unknown combination returns, a walk on it ends at once and it has
  // no current element. Callers must be ready for the null pointer.
  const int32_t empty = table.CopyCombination(987654);
  EXPECT_EQ(table.GetFirstElement(empty).kind, CombiElementKind::None);
  EXPECT_EQ(table.GetCurrentElement(empty), nullptr);
  EXPECT_EQ(table.GetFirstElement(555555).kind, CombiElementKind::None);
  EXPECT_EQ(table.GetNextElement(555555).kind, CombiElementKind::None);
}

TEST(CombiTable, CurrentElementCanBeChangedThroughTheWalk) {
  CCombiTable table;
  const int32_t id = Combine(table, {"Zib", "Couteau"});
  table.GetFirstElement(id);
  table.GetNextElement(id);
  // The pointer leads into the combination itself, not to a copy: the state written through it is
  // what FindComponent reports afterwards.
  CombiElement* current = table.GetCurrentElement(id);
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->name, "Couteau");
  current->state = kCombiKnown;
  CombiElement found;
  table.FindComponent(id, "Couteau", found);
  EXPECT_EQ(found.state, kCombiKnown);
  // A search by name also moves the walk. After a hit the current element is the one found, and
  // after a miss there is none, so searching in the middle of a walk loses its place.
  EXPECT_EQ(table.FindElement(id, "ZibTenantUnCouteau").kind, CombiElementKind::Result);
  EXPECT_EQ(table.GetCurrentElement(id)->name, "ZibTenantUnCouteau");
  EXPECT_EQ(table.FindElement(id, "Nothing").kind, CombiElementKind::None);
  EXPECT_EQ(table.GetCurrentElement(id), nullptr);
}

TEST(CombiTable, RemovingAndCopying) {
  CCombiTable table;
  const int32_t id = Combine(table, {"Zib", "Couteau"});
  // 0 means removed and -1 that no such item is present any more. An unknown combination also
  // answers 0, so 0 is no proof that something was taken out.
  EXPECT_EQ(table.RemoveFromCombination(id, "Couteau"), 0);
  EXPECT_EQ(table.RemoveFromCombination(id, "Couteau"), -1);
  EXPECT_EQ(table.RemoveFromCombination(424242, "Couteau"), 0);
  EXPECT_TRUE(table.HasPresentComponent(id));
  EXPECT_FALSE(table.IsCombinationComplete(id));

  const int32_t copy = table.CopyCombination(id);
  EXPECT_NE(copy, id);
  EXPECT_EQ(table.GetRecipeName(copy), "Combi39");
  // The copy refills the emptied place 1 and becomes complete while the source stays incomplete:
  // the two share a recipe but not their elements.
  EXPECT_EQ(table.AddToCombination(copy, Item("Couteau")), 1);
  EXPECT_TRUE(table.IsCombinationComplete(copy));
  EXPECT_FALSE(table.IsCombinationComplete(id));
  EXPECT_EQ(table.RemoveFromCombination(id, "Zib"), 0);
  EXPECT_FALSE(table.HasPresentComponent(id));
}

TEST(CombiTable, OpenIdsAreWalkedInOrderAndClosingGivesANeighbour) {
  CCombiTable table;
  const int32_t a = Combine(table, {"Zib", "Couteau"});
  const int32_t b = Combine(table, {"Zib", "Matelas"});
  const int32_t c = Combine(table, {"Zib", "Orange"});
  EXPECT_EQ(table.GetFirstCombinationId(), a);
  EXPECT_EQ(table.GetNextCombinationId(a), b);
  EXPECT_EQ(table.GetNextCombinationId(c), -1);
  EXPECT_EQ(table.GetPrevCombinationId(b), a);
  EXPECT_EQ(table.GetPrevCombinationId(a), -1);
  EXPECT_EQ(table.GetNextCombinationId(999999), -1);
  EXPECT_TRUE(table.IsFirstCombination(a));
  EXPECT_TRUE(table.IsLastCombination(c));
  EXPECT_FALSE(table.IsLastCombination(b));

  // Closing returns the next open id, failing that the previous one, failing that -1: b gives c, c
  // as the last gives a, and a as the only one gives -1. For an id that is not open the answer is
  // 0, which is not a neighbour.
  EXPECT_EQ(table.CloseCombination(999999), 0);
  EXPECT_EQ(table.CloseCombination(b), c);
  EXPECT_EQ(table.CloseCombination(c), a);
  EXPECT_EQ(table.CloseCombination(a), -1);
  EXPECT_EQ(table.GetFirstCombinationId(), -1);
}

TEST(CombiTable, ACommittedCombinationIsTakenApartIntoTheItemsThatWentIn) {
  CCombiTable table;
  int slotA, slotB;
  const CombiOpened made = table.BeginCombination(Item("Phoque", 11, 110), Item("Couteau", 12, 120), slotA, slotB);
  ASSERT_EQ(table.GetRecipeName(made.id), "Combi23");
  // The commit stamps the results with the combination's own id and marks all four as discovered
  // in the recipe. That id is how a made item such as Graisse later leads back to the seal and the
  // knife that went in.
  table.CommitCombination(made.id);
  EXPECT_EQ(States(table.Recipes().at("Combi23").results), (std::vector<int32_t>{1, 1, 1, 1}));
  CombiElement result;
  ASSERT_TRUE(table.FindResult(made.id, "PeauDePhoque", result));
  EXPECT_EQ(result.instanceId, made.id);
  EXPECT_EQ(result.state, kCombiPresent);
  EXPECT_EQ(table.GetFirstMadeElement(Item("Graisse", made.id)).element.name, "Phoque");
  EXPECT_EQ(table.GetNextMadeElement(Item("Graisse", made.id)).element.name, "Couteau");
  // What was made is remembered apart from the open combinations, so closing this one must not
  // keep the decomposition below from finding items 11 and 12.
  table.CloseCombination(made.id);

  const CombiOpened apart = table.BeginDecomposition(Item("Graisse", made.id));
  ASSERT_TRUE(apart.found);
  EXPECT_NE(apart.id, made.id);
  EXPECT_TRUE(table.IsDecompositionPending(apart.id));
  CombiElement component;
  ASSERT_TRUE(table.FindComponent(apart.id, "Phoque", component));
  EXPECT_EQ(component.instanceId, 11);
  EXPECT_EQ(component.timeStamp, 110u);
  EXPECT_EQ(component.state, kCombiPresent);
  ASSERT_TRUE(table.FindComponent(apart.id, "Couteau", component));
  EXPECT_EQ(component.instanceId, 12);
  // Beginning the decomposition has used up the remembered entry, so the same item cannot give
  // back its original components twice.
  EXPECT_EQ(table.GetFirstMadeElement(Item("Graisse", made.id)).kind, CombiElementKind::None);
  table.MarkResultsPresent(apart.id);
  EXPECT_FALSE(table.IsDecompositionPending(apart.id));

  // The made entry is gone: the same item now falls back on the recipes.
  const CombiOpened again = table.BeginDecomposition(Item("Graisse", made.id));
  ASSERT_TRUE(again.found);
  EXPECT_EQ(table.GetRecipeName(again.id), "Combi23");
  ASSERT_TRUE(table.FindComponent(again.id, "Phoque", component));
  // Combi23 is now found only as a recipe that gives Graisse. The component's name is right, but
  // no particular item stands behind it, hence the id -1.
  EXPECT_EQ(component.instanceId, -1);
}

TEST(CombiTable, DecompositionWithoutAMadeCombinationUsesTheFirstRecipeThatGivesTheItem) {
  CCombiTable table;
  // No committed combination has this id, so the table goes by the item's name and searches the
  // recipes.
  const CombiOpened opened = table.BeginDecomposition(Item("Briquet", 31337));
  ASSERT_TRUE(opened.found);
  EXPECT_EQ(table.GetRecipeName(opened.id), "Combi10");
  EXPECT_EQ(Walk(table, opened.id), (std::vector<std::string>{"c:SilexTranchant", "c:Couteau", "r:Briquet"}));
  EXPECT_FALSE(table.BeginDecomposition(Item("Nothing")).found);
  // An id that is not open counts as pending, so a true answer does not show that the
  // decomposition exists.
  EXPECT_TRUE(table.IsDecompositionPending(777777));
}

// An empty table, as a save record: four zero counts and the id counter.
std::string EmptyRecord(int32_t nextId) {
  std::string record(16, '\0');
  // The low byte comes first: 258 is written as 02 01 00 00. The cast to unsigned makes the shifts
  // well defined for negative counters, and -1 becomes four bytes of FF.
  for (int i = 0; i < 4; ++i) record.push_back(static_cast<char>(static_cast<uint32_t>(nextId) >> (8 * i)));
  return record;
}

TEST(CombiRecord, AnEmptyTableIsTwentyBytes) {
  CCombiTable table;
  // Loading a record sets the shared counter, so the record carries the present value and leaves
  // it unmoved.
  const int32_t next = CCombiTable::NextId();
  const std::string record = EmptyRecord(next);
  CByteReader in(record);
  ASSERT_TRUE(table.Load(in));
  // A new table starts with the built-in recipes. A load replaces them rather than adding to them,
  // so even they are gone after an empty record.
  EXPECT_TRUE(table.Recipes().empty());
  EXPECT_EQ(Record(table), EmptyRecord(next));
}

TEST(CombiRecord, SaveLoadSaveIsByteIdenticalAndKeepsDiscoveriesAndAges) {
  CCombiTable table;
  table.AddCombi("ScriptRecipe");
  table.AddCombiComponent("ScriptRecipe", "(Shell)");
  table.AddCombiResult("ScriptRecipe", "[Necklace]");
  int slotA, slotB;
  const int32_t open = table.BeginCombination(Item("Zib", 5, 995), Item("Couteau", 6, 1000), slotA, slotB).id;
  const int32_t made = Combine(table, {"Phoque", "Couteau"});
  table.CommitCombination(made);
  // Puts a walk under way before the save, so that the check for a null current element after the
  // load means something.
  table.GetFirstElement(open);
  const std::string saved = Record(table, 1000);

  CCombiTable loaded;
  CByteReader in(saved);
  ASSERT_TRUE(loaded.Load(in, 61000));
  // The clock has moved on by 60000 between save and load, yet saving at the new time gives the
  // same bytes, because both stamps and clock shifted together.
  EXPECT_EQ(Record(loaded, 61000), saved);
  EXPECT_EQ(loaded.GetRecipeName(open), "Combi39");
  EXPECT_TRUE(loaded.IsDecomposable("Necklace"));
  EXPECT_TRUE(loaded.Recipes().at("ScriptRecipe").components[0].kept);
  EXPECT_EQ(States(loaded.Recipes().at("Combi23").results), (std::vector<int32_t>{1, 1, 1, 1}));
  CombiElement zib;
  ASSERT_TRUE(loaded.FindComponent(open, "Zib", zib));
  EXPECT_EQ(zib.timeStamp, 60995u);  // five milliseconds old, as when it was saved
  EXPECT_EQ(loaded.GetCurrentElement(open), nullptr);  // the walk must be begun anew
  EXPECT_EQ(loaded.GetFirstMadeElement(Item("Graisse", made)).element.name, "Phoque");
}

TEST(CombiRecord, AWorkshopItemKeepsItsAge) {
  const WorkshopItem item{"Couteau", 42, 10000};
  CByteWriter out;
  ASSERT_TRUE(item.Save(out, 15000));
  // The length of the name, the seven letters of Couteau, the id and the age make 19 bytes.
  EXPECT_EQ(out.Size(), 4u + 7u + 4u + 4u);
  WorkshopItem loaded;
  CByteReader in(out.Data());
  ASSERT_TRUE(loaded.Load(in, 90000));
  EXPECT_EQ(loaded.name, "Couteau");
  EXPECT_EQ(loaded.instanceId, 42);
  // The age at the save was 15000 - 10000 = 5000, and the load counts it back from its own clock:
  // 90000 - 5000.
  EXPECT_EQ(loaded.timeStamp, 85000u);
}

TEST(CombiRecord, ACombinationWhoseRecipeIsNotLoadedHasNone) {
  CCombiTable table;
  const int32_t id = Combine(table, {"Zib", "Couteau"});
  table.AddCombi("Combi39");  // keeps the entry, so the combination still refers to it
  std::string record = Record(table);
  // Rename the recipe in the record: same length, another name.
  const size_t at = record.find("Combi39");
  ASSERT_NE(at, std::string::npos);
  // The recipes come before the combinations in a record, so the first match is the recipe's own
  // name and the combination still refers to Combi39. With the same length, no length field or
  // later position changes.
  record.replace(at, 7, "Xombi39");
  CCombiTable loaded;
  CByteReader in(record);
  ASSERT_TRUE(loaded.Load(in));
  EXPECT_EQ(loaded.GetRecipeName(id), "");
  // The combination carries its own elements, so Zib, Couteau and the result can still be walked
  // without a recipe.
  EXPECT_EQ(Walk(loaded, id).size(), 3u);
}

// The check of a count against the bytes left must not refuse a true one:
// records as short as they can be (empty names and lists), as many as the
// bytes after the count hold, in each of the table's lists.
TEST(CombiRecord, AsManyShortestRecordsAsTheBytesHoldStillRead) {
  const auto u32 = [](uint32_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
    return bytes;
  };
  const auto times = [](size_t count, const std::string& piece) {
    std::string all;
    for (size_t i = 0; i < count; ++i) all += piece;
    return all;
  };
  // The combinations are all of id 0: the counter goes on above it.
  const std::string none = u32(0), next = u32(uint32_t(CCombiTable::NextId()) + 1);
  const std::string element = times(5, none);      // name, age, id, state, kept
  const std::string recipe = none + none + none;   // name, components, results
  const std::string combination = times(5, none);  // id, components, results, recipe, phase
  // Something, 20 elements, something: a recipe's name and results, or a
  // combination's components and recipe.
  const std::string withElements = none + u32(20) + times(20, element) + none;
  struct Case {
    const char* list;
    std::string record;
  };
  // A record holds the decomposable names, recipes, open combinations, made combinations and the
  // id counter, in that order. For example, 20 recipes of 12 bytes take 240 of the 252 bytes after
  // their count; a check that assumed 16 bytes for each would want 320 and refuse a true record.
  const Case cases[] = {
      {"decomposable names", u32(20) + times(20, none) + none + none + none + next},
      {"recipes", none + u32(20) + times(20, recipe) + none + none + next},
      {"a recipe's elements", none + u32(1) + withElements + none + none + next},
      {"open combinations", none + none + u32(20) + times(20, combination) + none + next},
      {"made combinations", none + none + none + u32(20) + times(20, combination) + next},
      {"a combination's elements", none + none + none + u32(1) + none + withElements + none + next},
  };
  for (const Case& c : cases) {
    CCombiTable table;
    CByteReader in(c.record);
    EXPECT_TRUE(table.Load(in)) << c.list;
    EXPECT_EQ(in.Left(), 0u) << c.list;
  }
}

TEST(CombiRecord, ADamagedRecordFailsAndLeavesTheTableAsItWas) {
  CCombiTable source;
  const int32_t id = Combine(source, {"Zib", "Couteau"});
  source.CommitCombination(id);
  const std::string good = Record(source);

  CCombiTable table;
  Combine(table, {"NoixDeCoco", "Couteau"});
  const int32_t nextId = CCombiTable::NextId();
  const std::string before = Record(table);
  // A refusal must leave three things alone: the recipes, the combinations and the shared id
  // counter. Comparing the record covers the table, and the counter is also compared directly.
  auto rejects = [&](const std::string& bad, const std::string& why) {
    CByteReader in(bad);
    EXPECT_FALSE(table.Load(in)) << why;
    EXPECT_EQ(Record(table), before) << why;
    EXPECT_EQ(CCombiTable::NextId(), nextId) << why;
  };

  // Steps of 37 bytes keep the number of loads small while the cuts still fall at many kinds of
  // field; the first cut is an empty record.
  for (size_t cut = 0; cut < good.size(); cut += 37) rejects(good.substr(0, cut), "cut at " + std::to_string(cut));
  rejects(good.substr(0, good.size() - 1), "last byte missing");
  rejects(std::string("\xff\xff\xff\x7f", 4) + good.substr(4), "decomposable count past the record");
  // One name is announced, with a length of 0xFFFFFFFF. The explicit size of 8 is needed because
  // the literal contains zero bytes, which would otherwise end it early.
  rejects(std::string("\x01\0\0\0\xff\xff\xff\xff", 8), "name length past the record");

  // An element's state and kept flag, and a combination's phase, have ranges.
  auto patched = [&](size_t offsetFromEnd, uint32_t value) {
    std::string bad = good;
    for (int i = 0; i < 4; ++i) bad[bad.size() - offsetFromEnd + i] = static_cast<char>(value >> (8 * i));
    return bad;
  };
  // The record ends: ... last result's state, kept; recipe name; phase; id counter.
  const size_t phaseFromEnd = 8, recipeFromEnd = 8 + 7 + 4, keptFromEnd = recipeFromEnd + 4, stateFromEnd = keptFromEnd + 4;
  // The committed combination is the last entry of the record, so its fields are found from the
  // end: phase at 8, kept at 23, state at 27. The 7 in the sum is the length of "Combi39"; another
  // recipe in this test needs another number.
  rejects(patched(phaseFromEnd, 3), "phase 3");
  rejects(patched(keptFromEnd, 2), "kept 2");
  rejects(patched(stateFromEnd, 4), "state 4");
  rejects(patched(stateFromEnd, 0xFFFFFFFFu), "state -1");
  // The same record without a patch must load, which shows that the refusals above came from the
  // patched fields alone.
  CByteReader intact(good);
  EXPECT_TRUE(table.Load(intact));
}

// The first combination after a load takes the record's id counter: a
// counter of -1 gave it the id that means none (its objects flew into the
// row and vanished), INT32_MAX overflowed at the next id, and one at or
// below a combination's id would open a second combination under that id.
TEST(CombiRecord, AnIdCounterTheTableCannotCountFromIsRefused) {
  CCombiTable source;
  const int32_t open = Combine(source, {"Zib", "Couteau"});
  const int32_t made = Combine(source, {"Phoque", "Couteau"});
  source.CommitCombination(made);
  const int32_t held = std::max(open, made);
  const std::string good = Record(source);
  // Each accepted record overwrites the shared counter, so its value is kept here to check that
  // the end of the test restores it.
  const int32_t counter = CCombiTable::NextId();
  struct Case {
    int32_t nextId;
    bool read;
    const char* why;
  };
  const Case cases[] = {
      {-1, false, "the id of no combination"},
      {INT32_MIN, false, "a negative counter"},
      {INT32_MAX, false, "the next id overflows"},
      {(1 << 30) + 1, false, "past the ids the counter can hand out"},
      {open, false, "the open combination's id"},
      {made, false, "the made combination's id"},
      {held + 1, true, "the id after the last one held"},
      {1 << 30, true, "the highest counter"},
  };
  for (const Case& c : cases) {
    std::string record = good;
    for (int i = 0; i < 4; ++i) record[record.size() - 4 + i] = static_cast<char>(uint32_t(c.nextId) >> (8 * i));
    CCombiTable table;
    CByteReader in(record);
    EXPECT_EQ(table.Load(in), c.read) << c.why;
    if (c.read) {
      // The loaded counter is itself the next id handed out, not the last one used. This is why
      // held + 1 is the lowest value accepted while combinations exist.
      EXPECT_EQ(CCombiTable::NewId(), c.nextId) << c.why;
    }
  }
  // A table without combinations: the counter's own range.
  for (const auto& [nextId, read] : {std::pair{-1, false}, {INT32_MIN, false}, {INT32_MAX, false}, {0, true}}) {
    const std::string record = EmptyRecord(nextId);
    CByteReader in(record);
    EXPECT_EQ(CCombiTable().Load(in), read) << "an empty table counting from " << nextId;
  }
  // The accepted cases have left the counter at 0. The unpatched record still carries the old
  // value, and loading it into a temporary table is enough to put it back, since the counter
  // belongs to no single table.
  CByteReader restore(good);
  ASSERT_TRUE(CCombiTable().Load(restore));
  EXPECT_EQ(CCombiTable::NextId(), counter);
}

}  // namespace
