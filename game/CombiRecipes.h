#pragma once

#include <string>
#include <vector>

// The game's built-in recipe set, in the form the table's declaring operations
// take it: a component "(Name)" is a tool, a result "[Name]" makes Name
// decomposable.
struct BuiltInRecipe {
  const char* name;
  std::vector<const char*> components;
  std::vector<const char*> results;
};

const std::vector<BuiltInRecipe>& BuiltInRecipes();
