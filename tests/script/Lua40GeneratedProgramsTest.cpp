// Generated game-style Lua 4.0 programs (fixed seeds): the translation
// refuses none of them, and every line keeps its number.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <string>

#include "FakeScriptHost.h"
#include "script/Lua40Translator.h"
#include "tests/script/Lua40ProgramGenerator.h"

namespace {

// Filled by CheckLine, which as a plain C function has no object to write to. The test empties it
// before each program is loaded, so what it holds afterwards belongs to that seed alone.
std::string g_wrongLines;

// CheckLine(n): the line its caller runs on is n.
int CheckLine(lua_State* L) {
  const int expected = static_cast<int>(luaL_checknumber(L, 1));
  lua_Debug caller{};
  // Level 0 of the stack is CheckLine itself and level 1 the Lua code that called it, so "l" gives
  // the line of the call.
  if (lua_getstack(L, 1, &caller) != 0 && lua_getinfo(L, "l", &caller) != 0 && caller.currentline != expected) {
    g_wrongLines += std::to_string(expected) + " ran as " + std::to_string(caller.currentline) + "; ";
  }
  return 0;
}

std::string WithCrLf(const std::string& text) {
  std::string out;
  for (const char c : text) out += c == '\n' ? "\r\n" : std::string(1, c);
  return out;
}

TEST(Lua40GeneratedPrograms, TranslateWithoutRefusalAndKeepEveryLineNumber) {
  constexpr uint32_t kPrograms = 300;
  for (uint32_t seed = 1; seed <= kPrograms; ++seed) {
    std::string program = CLua40ProgramGenerator(seed).Generate();
    if (seed % 2 == 0) program = WithCrLf(program);  // as written on the game's own system
    const std::string text = TranslateLua40(program);
    // Equal counts of line breaks are checked before anything runs. The manager is later handed
    // the untranslated program, and text serves only this count and the failure message.
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(program.begin(), program.end(), '\n'))
        << "seed " << seed << ":\n" << program;

    CLogCapture log;
    CFakeScriptHost host;
    CScriptManager manager(host);
    manager.Create(nullptr);
    lua_register(manager.GetState(), "CheckLine", CheckLine);
    host.files["SCP\\ROOM.SCP"] = program;
    g_wrongLines.clear();
    // Loading runs the main level and InitializeScript the room's functions, so g_wrongLines is
    // read after both.
    const int handle = NewScriptHandle();
    ASSERT_TRUE(manager.CreateScript(nullptr, handle, "SCP\\ROOM.SCP"))
        << "seed " << seed << ":\n" << program << "\n" << CLogCapture::Text() << "\ntranslated:\n" << text;
    ASSERT_TRUE(manager.InitializeScript(handle)) << "seed " << seed << ":\n" << program << "\n" << CLogCapture::Text();
    ASSERT_EQ(g_wrongLines, "") << "seed " << seed << ":\n" << program;
  }
}

}  // namespace
