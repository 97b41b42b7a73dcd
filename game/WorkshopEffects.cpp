/*
 * Looks a committed recipe up in a table of rows and returns what the first matching row asks for.
 * A row matches when it names the recipe and its condition holds, so the order of the rows is part
 * of the rules: a conditional row has to stand before the unconditional one for the same recipe.
 * Life, bonus, objects, comic and voice line are returned as requests for the caller, while the
 * one-shot counters are changed directly in the store.
 */
#include "game/WorkshopEffects.h"

#include <algorithm>
#include <initializer_list>

#include "game/WorkshopStore.h"

namespace workshop {
namespace {

constexpr int kComicState = 4;
constexpr int kVoiceState = 8;
constexpr int kFullLifeLine = 127;
constexpr int kBatteryLine = 1022;

struct Context {
  const RecipeConditions& conditions;
  WorkshopState& store;
  RecipeEffects& effects;
};

// Both members are plain function pointers, so a row's lambda cannot capture anything; all it
// reads or changes comes through the Context.
struct EffectRow {
  std::initializer_list<const char*> recipes;
  bool (*condition)(Context&);
  void (*apply)(Context&);
};

bool Always(Context&) { return true; }
bool LifeFull(Context& c) { return c.conditions.lifeFull; }
bool BatteryOn(Context& c) { return c.conditions.batteryOn; }
bool FirstComic04(Context& c) { return c.store.comic04Given == 0; }

// Tests the life as it was when the recipe was committed; life already added by the same row does
// not count.
void LifeUnlessFull(Context& c, int amount) {
  if (!c.conditions.lifeFull) c.effects.lifeToAdd += amount;
}

void VoiceLine(Context& c, int line) {
  c.effects.voiceLine = line;
  // Replaces the comic state set at the start, even when the row also names a comic, as the
  // battery row does.
  c.effects.nextState = kVoiceState;
}

// Each oyster opened plays its strip: the third one keeps its pearl-less
// shell and breaks the knife.
void OpenOyster(Context& c) {
  // The post-increment yields the number opened before this one: 0 plays BDi_06, 1 plays BDi_07, 2
  // takes the branch below, and from 3 on BDi_07 plays again with its life.
  const int opened = c.store.oysterCount++;
  if (opened == 2) {
    c.effects.comic = "scp/bds/BDi_08.scp";
    c.effects.keepOyster = true;
    return;
  }
  c.effects.comic = opened == 0 ? "scp/bds/BDi_06.scp" : "scp/bds/BDi_07.scp";
  LifeUnlessFull(c, 1);
}

// With full life Combi4 stops at its own row and yields the egg; otherwise that row is passed over
// and the shared row further down adds 2 life.
const EffectRow kEffects[] = {
    {{"Combi1"}, &LifeFull, [](Context& c) { c.effects.objectsAdded.emplace_back("NoixDeCocoOuverte"); }},
    {{"Combi1"}, &Always,
     [](Context& c) {
       c.effects.lifeToAdd += 3;
       c.effects.comic = "scp/bds/BDi_02.scp";
     }},
    {{"Combi2"}, &Always, &OpenOyster},
    {{"Combi3"}, &Always,
     [](Context& c) {
       LifeUnlessFull(c, 1);
       c.effects.comic = "scp/bds/BDi_09.scp";
       // The pearl is given whether or not the life is full.
       c.effects.objectsAdded.emplace_back("Perle");
     }},
    {{"Combi4"}, &LifeFull,
     [](Context& c) {
       c.effects.objectsAdded.emplace_back("OeufDOiseau");
       VoiceLine(c, kFullLifeLine);
     }},
    {{"Combi175"}, &LifeFull,
     [](Context& c) {
       c.effects.objectsAdded.emplace_back("OeufDeTortue");
       VoiceLine(c, kFullLifeLine);
     }},
    {{"Combi4", "Combi175"}, &Always,
     [](Context& c) {
       c.effects.lifeToAdd += 2;
       c.effects.comic = "scp/bds/BDi_12.scp";
     }},
    {{"Combi15", "Combi16", "Combi17"}, &Always, [](Context& c) { c.effects.comic = "scp/bds/BDi_01.scp"; }},
    {{"Combi41"}, &Always,
     [](Context& c) {
       c.effects.comic = "scp/bds/BDi_11.scp";
       // The bonus of 5 is given once per store, while the comic above is asked for each time.
       if (c.store.combi41BonusGiven == 0) c.effects.bonusToAdd += 5;
       c.store.combi41BonusGiven = 1;
     }},
    {{"Combi49"}, &Always,
     [](Context& c) {
       c.effects.comic = "scp/bds/BDi_10.scp";
       if (c.store.combi49BonusGiven == 0) c.effects.bonusToAdd += 2;
       c.store.combi49BonusGiven = 1;
     }},
    {{"Combi132", "Combi133"}, &BatteryOn, [](Context&) {}},
    {{"Combi132", "Combi133"}, &Always,
     [](Context& c) {
       // Reached with the battery off: when it is on, the empty row above matches first and ends
       // the search with the default effects.
       c.effects.comic = "scp/bds/BDp_06.scp";
       VoiceLine(c, kBatteryLine);
     }},
    {{"Combi5", "Combi6"}, &Always, [](Context& c) { c.effects.comic = "scp/bds/BDi_05.scp"; }},
    {{"Combi7", "Combi8", "Combi9", "Combi10", "Combi163", "Combi164"}, &FirstComic04,
     [](Context& c) {
       c.effects.comic = "scp/bds/BDi_04.scp";
       // From now on FirstComic04 fails, so these six recipes match no row and come back with an
       // empty comic.
       c.store.comic04Given = 1;
     }},
};

bool Names(const EffectRow& row, const std::string& recipe) {
  return std::any_of(row.recipes.begin(), row.recipes.end(), [&recipe](const char* name) { return recipe == name; });
}

}  // namespace

RecipeEffects ApplyRecipeEffects(const std::string& recipe, const RecipeConditions& conditions, WorkshopState& store) {
  RecipeEffects effects;
  // Stays in force for a recipe without a matching row and for rows that set no voice line.
  effects.nextState = kComicState;
  Context context{conditions, store, effects};
  for (const EffectRow& row : kEffects) {
    if (!Names(row, recipe) || !row.condition(context)) continue;
    row.apply(context);
    // Without this stop a conditional row would be followed by the general row for the same
    // recipe, and both effects would add up.
    break;
  }
  return effects;
}

}  // namespace workshop
