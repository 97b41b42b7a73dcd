/*
 * The fakes derive from the engine classes and append texts to one shared list, so a test can
 * compare the order of calls across several objects. A level holds its decor by value and the
 * decor its scene, so a test reaches down from the level to set flags such as active or stable,
 * which the core reads back through the virtual getters. CoreTest installs the loader and
 * factories through which levels, videos and sprites are made, then a TestCore that makes its own
 * transitions. RunFrame stands for the game loop and fixes the order of the steps.
 */
#pragma once

// Fakes of the subsystems the core drives, and a fixture that gives each test
// its own core over a config.ini in a temporary folder, with the engine log
// captured.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Log.h"
#include "core/Core.h"
#include "math3d/Frame3D.h"
#include "platform/system/DebugOutput.h"
#include "platform/system/Time.h"
#include "scene/Decor.h"
#include "scene/Interface.h"
#include "scene/Level.h"
#include "scene/Scene.h"
#include "scene/SprItem.h"
#include "scene/Transition.h"
#include "script/ScriptObject.h"
#include "sound/SoundManagerEx.h"
#include "tests/TestFolder.h"
#include "video/VideoItem.h"

namespace coretest {

// Every call the fakes see, in order, as "object:operation" texts.
std::vector<std::string>& Calls();
// Texts received by the debug sink since SetUp, or since a test last cleared the list.
std::vector<std::string>& LogLines();
// Searches for the fragment anywhere within a single captured line, so a text split over two lines
// is not found.
bool Logged(const std::string& fragment);

// The script-object operations no fake cares about.
template <class Base>
class TQuietScriptObject : public Base {
 public:
  using Base::Base;
  void Update(int) override {}
  void Draw() override {}
  void Refresh() override {}
  void Reload() override {}
  void PlayAnimSprite() override {}
  void StopAnimSprite() override {}
  void PauseAnimSprite() override {}
};

// Records its initialisation and its deletion under the given id; the constructor's flag decides
// what Init returns, so a test can play a module that fails to start.
class FakeModule : public TQuietScriptObject<CScriptObject> {
 public:
  FakeModule(std::string id, bool initResult = true) : m_id(std::move(id)), m_initResult(initResult) {}
  ~FakeModule() override { Calls().push_back(m_id + ":delete"); }
  bool Init() override {
    Calls().push_back(m_id + ":init");
    return m_initResult;
  }
  const std::string& Id() const { return m_id; }

 private:
  std::string m_id;
  bool m_initResult;
};

// Message box calls leave texts in the shared record, while the dragged item and the hover clears
// are kept in plain fields for a test to read.
class FakeInterface : public TQuietScriptObject<CInterface> {
 public:
  explicit FakeInterface(std::string id) : TQuietScriptObject<CInterface>(1024, 768), m_id(std::move(id)) {
    SetSubtitles(false);
  }
  bool Create(const std::string&) override { return true; }
  bool PostCreate(const std::string&) override { return true; }
  void ShowDraggedItem(bool show) override { draggedShown = show; }
  void StopDialog() override { Calls().push_back(m_id + ":stopDialogue"); }
  void ClearHoveredWidget() override { ++hoverClears; }
  bool ShowMessageHBox(int, int kind, int textId, float, float, MessageBoxAnswer, int, int owner) override {
    // Kind 1 is written as 2 and anything else as 1: for the id "ui", text 7, kind 1 and owner 3
    // the record is "ui:hbox 7 2 owner 3".
    Calls().push_back(m_id + ":hbox " + std::to_string(textId) + (kind == 1 ? " 2" : " 1") + " owner " +
                      std::to_string(owner));
    return true;
  }
  bool ShowMessageTBox(int, int, const std::string& text, float, float, MessageBoxAnswer, int, int) override {
    Calls().push_back(m_id + ":tbox " + text);
    return true;
  }
  void CloseMessageBox() override { Calls().push_back(m_id + ":close"); }
  // Sets the inherited script handle directly, so a test can choose the number by which the object
  // is known.
  void SetHandle(int handle) { m_scriptHandle = handle; }

  bool draggedShown = false;
  int hoverClears = 0;

 private:
  std::string m_id;
};

class FakeScene : public TQuietScriptObject<CScene> {
 public:
  explicit FakeScene(std::string name) { m_name = std::move(name); }
  void Activate() override { active = true; }
  void UnActivate() override { active = false; }
  bool IsActive() const override { return active; }
  // Succeeds for any view and leaves the stable flag alone, so the test itself decides how long a
  // turn lasts.
  bool View(const std::string& view, int flag) override {
    Calls().push_back(m_name + ":turn " + view + " " + std::to_string(flag));
    return true;
  }
  bool IsViewStable() const override { return stable; }
  // Hands out the fake's own camera, so what the core does to the frame can be read from the field
  // afterwards.
  CFrame3D* GetViewFrame() override { return &camera; }
  void SetHandle(int handle) { m_scriptHandle = handle; }

  bool active = true;
  bool stable = true;
  CFrame3D camera;
};

class FakeDecor : public CDecor {
 public:
  explicit FakeDecor(std::string name) : scene("scene"), m_name(std::move(name)) {}
  const std::string& GetName() const override { return m_name; }
  bool IsActive() const override { return active; }
  // The getter is const but the core needs a scene it can change, hence the cast. Clearing
  // hasScene plays a decor without a scene.
  CScene* GetCurScene() const override { return hasScene ? const_cast<FakeScene*>(&scene) : nullptr; }
  void Update(int) override {}
  void UpdateSounds(int) override { ++soundUpdates; }
  bool GetCurWarpFrame(CFrame3D& frame) override {
    // Three different coordinates let a test notice swapped axes.
    frame.SetPosition(CFrame3D::Root(), C3DVector(3, 4, 5));
    return true;
  }

  bool active = true;
  bool hasScene = true;
  int soundUpdates = 0;
  FakeScene scene;

 private:
  std::string m_name;
};

// A level that records what the core does with it; `alive` lists the
// levels not yet deleted so that a test sees any use after deletion.
class FakeLevel : public CLevel {
 public:
  FakeLevel(std::string name, std::string file);
  ~FakeLevel() override;
  // Keyed by address, so a pointer to a deleted level can be looked up without being followed.
  static std::map<const CLevel*, std::string>& Alive();

  const std::string& GetName() const override { return m_name; }
  const std::string& GetFileName() const override { return m_file; }
  bool IsActive() const override { return active; }
  CDecor* GetCurDecor() const override { return hasDecor ? const_cast<FakeDecor*>(&decor) : nullptr; }
  void DestroyDecors() override { Record("destroyDecors"); }
  void SaveWarpState() override { Record("saveWarpState"); }
  void SetCurCamera(const CQuaternion&, const C3DVector&, float fov) override {
    // Only the field of view is recorded, cut to a whole number: 76.0 on level "a" gives "a:camera
    // 76".
    Record("camera " + std::to_string(static_cast<int>(fov)));
  }
  // Accepts any name and makes the level active, but the decor member keeps the name "decor".
  // After a switch to "hall" the asked name is therefore found in the record, not in the decor.
  bool SetCurDecor(const std::string& name) override {
    Record("decor " + name);
    active = true;
    return true;
  }
  bool SetCurScene(const std::string& name) override {
    Record("scene " + name);
    return true;
  }
  bool SetView(const std::string& name, bool immediate) override {
    Record("view " + name + (immediate ? " now" : " later"));
    return true;
  }
  void UnActivate() override {
    Record("unactivate");
    active = false;
  }

  // Starts out false, unlike the flags of the decor and the scene: a level that was merely loaded
  // or selected is not active until SetCurDecor is called.
  bool active = false;
  bool hasDecor = true;
  FakeDecor decor;

 private:
  void Record(const std::string& what);
  std::string m_name;
  std::string m_file;
};

// Level files: "<name>.lvl" loads a level named <name>; "bad" fails.
bool LoadFakeLevel(const std::string& file, std::string& name, CLevel*& level);

class FakeVideoItem : public CVideoItem {
 public:
  ~FakeVideoItem() override { Calls().push_back("video:delete"); }
  // Writes the size in whole units, so "m.zvf" at 640 by 480 gives "video:open m.zvf 640x480". The
  // call is recorded even when the open is set to fail.
  bool Create(const std::string&, const void*, const char* file, float, float, float width, float height, bool,
              bool) override {
    Calls().push_back("video:open " + std::string(file) + " " + std::to_string(static_cast<int>(width)) + "x" +
                      std::to_string(static_cast<int>(height)));
    return s_openResult;
  }
  bool Play() override {
    Calls().push_back("video:play");
    return true;
  }
  bool Stop() override {
    Calls().push_back("video:stop");
    return true;
  }
  // Reports playing even after Stop, so the status never ends a movie by itself; a test ends it by
  // queueing the video end.
  int GetStatus() const override { return kPlaying; }
  bool LoadSubtitles(const char* file, int, CSubtitleReader*) override {
    Calls().push_back("video:subtitles " + std::string(file));
    return true;
  }
  static CVideoItem* Make() { return new FakeVideoItem; }
  // Static because the factory makes the item out of the test's reach, so the result must be
  // chosen beforehand. SetUp puts it back to true.
  static inline bool s_openResult = true;
};

class FakeSprItem : public CSprItem {
 public:
  // Counts the items made since SetUp, not those still alive; deleting one does not lower the
  // count.
  FakeSprItem() { ++s_made; }
  bool Create(const std::string& name, const std::string&, int, float, float, int, int, bool, bool) override {
    m_name = name;
    return true;
  }
  static CSprItem* Make() { return new FakeSprItem; }

  static inline int s_made = 0;
};

class FakeSoundManager : public CSoundManagerEx {
 public:
  void SetSfxVolume(float v) override { sfx = v; }
  void SetVoiceVolume(float v) override { voice = v; }
  void SetAmbientVolume(float v) override { ambient = v; }
  void SetSfx3dVolume(float v) override { sfx3d = v; }
  void StopAllSounds() override { ++stops; }
  void Update(int) override {}
  // A volume still at -1 has not been set.
  float sfx = -1, voice = -1, ambient = -1, sfx3d = -1;
  int stops = 0;
};

// The type is part of the recorded texts, so transitions that follow each other can be told apart
// in the shared list.
class FakeTransition : public CScreenTransition {
 public:
  explicit FakeTransition(int type) : m_type(type) {}
  void Start() override { Calls().push_back("transition:start " + std::to_string(m_type)); }
  void End() override { Calls().push_back("transition:end " + std::to_string(m_type)); }
  bool Update(int) override { return true; }
  bool Step() override { return false; }
  void SetState(bool) override {}
  void SetParameters(std::span<const int>) override {}
  void ReleaseSurfaces() override {}
  void RestoreSurfaces() override {}

 private:
  int m_type;
};

// A game core that makes transitions, records the video hooks and queues
// commands of any shape.
class TestCore : public CCore {
 public:
  using CCore::Queue;  // commands shaped by hand, as a game core may queue them
  ~TestCore() override { delete m_lastTransition; }
  CScreenTransition* CreateTransition(int type) override {
    // The transition stays owned by this class. Making another deletes the one before, so a
    // pointer from an earlier call must not be used after the next; on the first call the pointer
    // is null and the delete does nothing.
    delete m_lastTransition;
    m_lastTransition = new FakeTransition(type);
    return m_lastTransition;
  }
  void OnVideoStart() override { Calls().push_back("core:videoStart"); }
  void OnVideoEnd() override { Calls().push_back("core:videoEnd"); }

 private:
  CScreenTransition* m_lastTransition = nullptr;
};

// Each test runs with its own executable folder (config.ini lives there),
// its own registered core and the engine log going to LogLines().
class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void WriteConfig(const std::string& text);
  // Installs a fresh core, read from the current config.ini.
  TestCore& MakeCore();
  // Valid between SetUp and TearDown. MakeCore changes what it refers to, so take the reference
  // anew after that call.
  TestCore& Core() { return *m_core; }
  // One frame of the steps this core runs: commands, then the switch step
  // and the zone sequence unless a video plays or the switch ended the frame.
  void RunFrame();

  std::unique_ptr<TestFolder> m_testFolder;
  std::filesystem::path m_folder;
  TestCore* m_core = nullptr;
  // The sink that was in place before SetUp; TearDown puts it back so that later output does not
  // land in LogLines().
  plat::DebugSink m_previousSink = nullptr;
};

}  // namespace coretest
