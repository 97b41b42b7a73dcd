#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "FakeScriptHost.h"
#include "files/BigFile.h"
#include "files/BigFileWriter.h"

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

// Reads a script out of an archive, as the file manager does for archived files.
std::optional<ScriptFile> ReadFromArchive(CBigFile& reader, std::string_view name) {
  int handle = 0;
  if (!reader.OpenFile(std::string(name).c_str(), &handle, kBigFileBinary)) return std::nullopt;
  std::string bytes(static_cast<size_t>(reader.GetFileSize(handle)), '\0');
  int done = 0;
  reader.ReadFile(handle, bytes.data(), static_cast<int>(bytes.size()), &done);
  reader.CloseFile(handle);
  bytes.resize(static_cast<size_t>(done));
  return ScriptFile{std::string(name), bytes};
}

class Lua40GameScript : public ScriptManagerFixture, public ::testing::Test {
 protected:
  void SetUp() override {
    archive = std::filesystem::temp_directory_path() /
              ("room-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".bf");
    CBigFileWriter writer;
    const std::string script = kRoomScript;
    writer.AddFile("SCP\\ROOM.SCP", std::vector<uint8_t>(script.begin(), script.end()));
    ASSERT_TRUE(writer.Write(archive, true)) << writer.GetError();
    reader.Init(kBigFileLibraryVersion);
    ASSERT_EQ(reader.OpenArchive(archive.c_str(), 0), 1);
    host.loader = [this](std::string_view name) { return ReadFromArchive(reader, name); };
  }
  void TearDown() override {
    reader.Close();
    std::filesystem::remove(archive);
  }

  std::filesystem::path archive;
  CBigFile reader;
};

TEST_F(Lua40GameScript, InitializesUpdatesEachFrameGetsEventsAndSurvivesItsError) {
  const int handle = NewScriptHandle();
  ASSERT_TRUE(manager.CreateScript(nullptr, handle, "Scp\\Room.scp"));
  ASSERT_TRUE(manager.InitializeScript(handle));
  EXPECT_EQ(Eval("r = ROOM.values"), "'010/3'");
  EXPECT_EQ(Eval("r = ROOM.name"), "'room'");

  for (uint32_t frame = 1; frame <= 5; ++frame) {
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
