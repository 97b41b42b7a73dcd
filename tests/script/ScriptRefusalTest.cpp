// What scripts may not bring in: precompiled chunks by any road, folders
// where the 4.0 file functions expect files; and a library that cannot be
// set up says so.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FakeScriptHost.h"
#include "script/Lua40Library.h"
#include "tests/TestFolder.h"

namespace {

int AppendChunk(lua_State*, const void* bytes, size_t size, void* out) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(bytes), size);
  return 0;
}

// Lua 5.1 bytecode of `code`, as luac would write it.
std::string Precompiled(const char* code) {
  lua_State* L = luaL_newstate();
  std::string chunk;
  if (luaL_loadstring(L, code) == 0) lua_dump(L, AppendChunk, &chunk);
  lua_close(L);
  return chunk;
}

class ScriptRefusal : public ScriptManagerFixture, public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(m_folder / "folder");
  }

  // A Lua string literal of a path.
  std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

  TestFolder m_temp{"script-refusal"};
  const std::filesystem::path m_folder = m_temp.Path();
};

TEST_F(ScriptRefusal, APrecompiledChunkIsRefusedAsAGameScriptByDofileAndByDostring) {
  const std::string chunk = Precompiled("r = 'ran'");
  ASSERT_EQ(chunk.compare(0, 4, LUA_SIGNATURE), 0);

  EXPECT_LT(Load("SCP\\BIN.SCP", chunk), 0);
  EXPECT_TRUE(CLogCapture::Contains("SCP\\BIN.SCP: precompiled chunks are refused")) << CLogCapture::Text();

  std::ofstream(m_folder / "chunk.out", std::ios::binary) << chunk;
  EXPECT_EQ(Eval("r = dofile(" + Quoted(m_folder / "chunk.out") + ") or 'refused'"), "'refused'");

  lua_pushlstring(manager.GetState(), chunk.data(), chunk.size());
  lua_setglobal(manager.GetState(), "CHUNK");
  EXPECT_EQ(Eval("r = dostring(CHUNK) or 'refused'"), "'refused'");
  EXPECT_EQ(Eval("r = dostring('#!first line\\n' .. CHUNK) or 'refused'"), "'refused'")
      << "a skipped first line does not let a chunk through";
}

TEST_F(ScriptRefusal, The40FileFunctionsRefuseAFolderWithAnErrorValue) {
  const std::string folder = Quoted(m_folder / "folder");
  EXPECT_EQ(Eval("r = dofile(" + folder + ") or 'refused'"), "'refused'");
  EXPECT_EQ(Eval("r = readfrom(" + folder + ") or 'refused'"), "'refused'");
  EXPECT_EQ(Eval("local f, message = openfile(" + folder + ", 'r') r = message"),
            "'" + (m_folder / "folder").string() + ": Is a directory'");
  EXPECT_EQ(Eval("r = writeto(" + folder + ") or 'refused'"), "'refused'");
  EXPECT_EQ(Eval("r = appendto(" + folder + ") or 'refused'"), "'refused'");
}

// An allocator that refuses every block larger than 256 bytes while asked to.
void* Allocate(void* refuse, void* block, size_t, size_t size) {
  if (size == 0) {
    std::free(block);
    return nullptr;
  }
  if (*static_cast<bool*>(refuse) && size > 256) return nullptr;
  return std::realloc(block, size);
}

TEST(Lua40Library, ALibraryThatCannotBeSetUpIsReported) {
  CLogCapture log;
  CFakeScriptHost host;
  bool refuse = false;
  lua_State* L = lua_newstate(Allocate, &refuse);
  luaL_openlibs(L);
  ASSERT_TRUE(OpenLua40Library(L, host));
  refuse = true;  // every name is in place already: only compiling the library needs large blocks
  EXPECT_FALSE(OpenLua40Library(L, host));
  EXPECT_TRUE(CLogCapture::Contains("Chargement de la bibliothèque Lua 4.0 impossible : not enough memory"))
      << CLogCapture::Text();
  refuse = false;
  lua_close(L);

  CLogCapture::Clear();
  L = luaL_newstate();
  luaopen_base(L);  // without the string library the library cannot run
  lua_settop(L, 0);
  EXPECT_FALSE(OpenLua40Library(L, host));
  EXPECT_TRUE(CLogCapture::Contains("Ouverture de la bibliothèque Lua 4.0 impossible")) << CLogCapture::Text();
  lua_close(L);
}

}  // namespace
