/*
 * Takes one 4.0 script through its life as a game would: packed into an archive on disk, found
 * through the file manager, created, initialized, then updated and sent an event in each of five
 * frames. SetUp writes the archive and points the host's loader at it. The script fails on purpose
 * in its third update, and the test checks that later frames and events still arrive and that the
 * log names the failing line.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "FakeScriptHost.h"
#include "files/BigFileWriter.h"
#include "files/FileManager.h"
#include "script/ScriptFileSource.h"
#include "tests/TestFolder.h"

namespace {

// A scene script as the game's data holds them: Lua 4.0 upvalues, table
// traversal without an iterator, tinsert/getn, strsub and angles in degrees.
constexpr const char* kRoomScript = R"(-- The room of the tests, written for Lua 4.0
ROOM = {}
local angles = {0, 90, 180}

function ROOM.Initialize()
  local list = {}
  for i = 1, getn(%angles) do
    tinsert(list, floor(sin(%angles[i]) + 0.5))
  end
  ROOM.values = list[1] .. list[2] .. list[3] .. "/" .. list.n
  ROOM.name = strsub("the room", 5)
  ROOM.frames = 0
  ROOM.clicks = ""
end

function ROOM.Update(time)
  ROOM.frames = ROOM.frames + 1
  if time == 300 then
    local broken = nil
    return broken.field
  end
  return 1
end

function ROOM.ActionNotify(item, event, data, value)
  local seen = {}
  for k, v in {item = item, event = event} do seen[k] = v end
  ROOM.clicks = ROOM.clicks .. seen.item .. ":" .. seen.event .. value .. ";"
  return 1
end
)";

// The game's data: the script in the common archive of disc 1, installed.
class Lua40GameScript : public ScriptManagerFixture, public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(root / "cd1");
    CBigFileWriter writer;
    const std::string script = kRoomScript;
    writer.AddFile("SCP\\ROOM.SCP", std::vector<uint8_t>(script.begin(), script.end()));
    // A fatal failure in SetUp makes the test framework skip the test body, so the test never runs
    // without its archive.
    ASSERT_TRUE(writer.Write(root / "cd1" / "cmn_cmn.bf", true)) << writer.GetError();
    files.SetDataDir(root.c_str());
    files.SetDiscCallback([](int) { return false; });
    files.AddBigFile("cmn_cmn.bf", 0, true);
    files.AddFile("SCP\\ROOM.SCP", 0, true);
    // With `loader` set the host no longer looks in its own `files`, so a source stored by the
    // fixture's Load would not be found here.
    host.loader = [this](std::string_view name) { return ReadScriptFile(files, false, name); };
  }

  TestFolder m_temp{"room"};
  // Initialized from m_temp, so it must stay declared after it.
  const std::filesystem::path root = m_temp.Path();
  CFileManager files;
};

TEST_F(Lua40GameScript, InitializesUpdatesEachFrameGetsEventsAndSurvivesItsError) {
  const int handle = NewScriptHandle();
  ASSERT_TRUE(manager.CreateScript(nullptr, handle, "Scp\\Room.scp"));
  ASSERT_TRUE(manager.InitializeScript(handle));
  // The sines of 0, 90 and 180 degrees, plus 0.5 and floored, give 0, 1 and 0; list.n adds the 3.
  EXPECT_EQ(Eval("r = ROOM.values"), "'010/3'");
  EXPECT_EQ(Eval("r = ROOM.name"), "'room'");

  for (uint32_t frame = 1; frame <= 5; ++frame) {
    // At time 300 the script counts the frame before it fails, so ROOM.frames still reaches 5, and
    // the update is expected to answer true even then.
    EXPECT_TRUE(manager.ScriptUpdate(handle, frame * 100));
    manager.AddEvent(handle, "door", "Clic", nullptr, static_cast<int>(frame));
    manager.DispatchEvents();
  }

  EXPECT_EQ(Eval("r = ROOM.frames"), "5");
  EXPECT_EQ(Eval("r = ROOM.clicks"), "'door:Clic1;door:Clic2;door:Clic3;door:Clic4;door:Clic5;'");
  const std::string log = CLogCapture::Text();
  EXPECT_NE(log.find("\n/** LUA ERROR\n"), std::string::npos);
  EXPECT_NE(log.find("SCP\\ROOM.SCP:20: attempt to index local 'broken'"), std::string::npos) << log;
  EXPECT_NE(log.find("Erreur dans CScript::Update() : l'exécution d'une fonction du script ROOM a rencontré une erreur !"),
            std::string::npos);
}

}  // namespace
