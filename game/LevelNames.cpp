#include "game/LevelNames.h"

#include <iterator>
#include <optional>
#include <strings.h>

#include "core/Core.h"
#include "script/ScriptApi.h"
#include "script/ScriptBinding.h"

namespace {

// The sample game has one level; a game of several levels may give two of
// them one name (the texts follow one another from the first).
struct LevelName {
  const char* level;
  int text;
};
constexpr int kFirstLevelNameText = 2500;
const LevelName kLevelNames[] = {
    {"Sample", kFirstLevelNameText},
};

// Nil when no level is current, the level has no name, or its text is missing.
std::optional<std::string> GetLevelName() {
  CCore* core = GetCore();
  const char* level = core->IsLevelCurrent() ? core->GetCurLevelName() : nullptr;
  const int text = level != nullptr ? LevelNameText(level) : -1;
  const char* name = text >= 0 ? core->GetTextTable().GetString(static_cast<uint32_t>(text)) : nullptr;
  return name != nullptr ? std::optional<std::string>(name) : std::nullopt;
}

const ScriptBindingEntry kLevelNameScriptApi[] = {
    {"GetLevelName", &script_binding::Bind<&GetLevelName>},
};

}  // namespace

int LevelNameText(const std::string& level) {
  for (const LevelName& entry : kLevelNames) {
    if (strcasecmp(entry.level, level.c_str()) == 0) return entry.text;
  }
  return -1;
}

void RegisterLevelNameScriptApi() { AddScriptApi(kLevelNameScriptApi, std::size(kLevelNameScriptApi)); }
