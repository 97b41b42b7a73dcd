#pragma once

#include <string>
#include <vector>

namespace workshop {

struct WorkshopState;

// What the game is like when a combination is committed.
struct RecipeConditions {
  bool lifeFull = false;
  bool batteryOn = false;
};

// What a committed recipe asks of the workshop, in the order it does it.
struct RecipeEffects {
  // Objects put on top of the hand pile (new instances).
  std::vector<std::string> objectsAdded;
  int lifeToAdd = 0;
  int bonusToAdd = 0;
  // The comic strip to play; empty for none.
  std::string comic;
  // The heroine's line to wait for (0: none).
  int voiceLine = 0;
  // The oyster is kept and the knife used up.
  bool keepOyster = false;
  // The combination state that follows: 4 the comic, 8 the voice line.
  int nextState = 4;
};

// The effects of the recipe by the game's table: the first row of the
// recipe whose condition holds. The store's one-shot counters (oysters
// opened, comic 04 and the two bonuses given) count as the effects run.
RecipeEffects ApplyRecipeEffects(const std::string& recipe, const RecipeConditions& conditions, WorkshopState& store);

}  // namespace workshop
