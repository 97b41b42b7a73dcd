#pragma once

// A plain core with loose files, a script manager, cursor sprites and a
// scene, for the items a level stream describes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/Core.h"
#include "display/InputDispatch.h"
#include "scene/Item.h"
#include "scene/ItemRegistry.h"
#include "scene/Scene.h"
#include "scene/SprItem.h"
#include "script/ScriptManager.h"
#include "tests/LogCapture.h"
#include "tests/TestFolder.h"

namespace scenetest {

// Level-stream bytes, little-endian, written field by field.
class LevelBytes {
 public:
  LevelBytes& U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) m_bytes.push_back(char(v >> (8 * i)));
    return *this;
  }
  LevelBytes& I32(int32_t v) { return U32(uint32_t(v)); }
  LevelBytes& F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return U32(bits);
  }
  LevelBytes& U8(uint8_t v) {
    m_bytes.push_back(char(v));
    return *this;
  }
  LevelBytes& Str(const std::string& text) {
    U32(uint32_t(text.size()));
    m_bytes += text;
    return *this;
  }
  LevelBytes& Raw(const std::string& bytes) {
    m_bytes += bytes;
    return *this;
  }
  // An item record: name, kind, the kind data's size, then the data.
  LevelBytes& Item(const std::string& name, const std::string& kind, const LevelBytes& data) {
    Str(name).Str(kind).U32(uint32_t(data.Bytes().size()));
    m_bytes += data.Bytes();
    return *this;
  }
  const std::string& Bytes() const { return m_bytes; }

 private:
  std::string m_bytes;
};

// A cursor that needs no sprite file.
class TestSprItem : public CSprItem {
 public:
  bool Create(const std::string& name, const std::string&, int, float, float, int, int, bool, bool) override {
    return Init(name, 0, 0, 0, 0);
  }
  static CSprItem* Make() { return new TestSprItem; }
};

// A scene that only lends its script to the items made for it.
class TestScene : public CScene {
 public:
  explicit TestScene(int scriptHandle) { m_scriptHandle = scriptHandle; }
  // The script belongs to the test's script manager, not to the scene.
  ~TestScene() override { m_scriptHandle = -1; }
};

// A plain core that reads loose files from a folder of the test, with an
// empty loader registry.
class LevelStreamFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    core = new CCore;
    CCore::SetInstance(core);
    core->GetFileManager().SetDataDir((folder.Path().string() + "/").c_str());
    core->GetFileManager().LoadList("none", true);
    CItem::ClearLoaders();
    CItemRegistry::Clear();
  }
  void TearDown() override {
    CItem::ClearLoaders();
    CCore::SetInstance(nullptr);
    CItemRegistry::Clear();
  }

  // A loose file of the common folder, as the file manager finds it.
  void Put(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = folder.Path() / "CMN" / "CMN" / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Opens the bytes as a level stream.
  int Open(const LevelBytes& stream) {
    Put("LEVEL.BIN", stream.Bytes());
    int handle = -1;
    EXPECT_TRUE(core->GetFileManager().Open(handle, "LEVEL.BIN", "rb"));
    return handle;
  }

  TestFolder folder;
  CLogCapture log;
  CCore* core = nullptr;
};

// The core's item kinds registered, its script manager open and its cursor
// slots filled.
class SceneItemFixture : public LevelStreamFixture {
 protected:
  void SetUp() override {
    LevelStreamFixture::SetUp();
    ASSERT_TRUE(core->InitialisalizeLoader());
    ASSERT_TRUE(core->GetScriptManager()->Create(nullptr));
    CSprItem::SetFactory(&TestSprItem::Make);
    core->AllocTabCursor();
    for (int slot = 0; slot < CCore::kCursorSlots - 1; ++slot) {
      core->Cursor(slot, "spr\\cursor" + std::to_string(slot) + ".spr");
    }
    MousePosition = {0, 0};
  }
  void TearDown() override {
    CSprItem::SetFactory(nullptr);
    LevelStreamFixture::TearDown();
  }

  // Loads `source` as the script file `name` (upper case, the table's name
  // before the dot) under a fresh handle.
  int LoadScript(const std::string& name, const std::string& source) {
    Put(name, source);
    const int handle = NewScriptHandle();
    EXPECT_TRUE(core->GetScriptManager()->CreateScript(nullptr, handle, name.c_str()));
    return handle;
  }
  std::string Global(const char* name) {
    ScriptValue value;
    core->GetScriptManager()->GetValueWithName(name, value);
    if (value.type == ScriptValue::Number) return std::to_string(int(value.number));
    return value.type == ScriptValue::String ? value.text : "nil";
  }
};

}  // namespace scenetest
