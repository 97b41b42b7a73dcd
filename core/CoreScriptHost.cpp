// What the script layer asks of the engine, answered by the core.
#include <memory>

#include "core/CoreObject.h"
#include "platform/system/Random.h"
#include "platform/system/Time.h"
#include "script/ScriptHost.h"
#include "script/ScriptManager.h"

namespace {

class CCoreScriptHost : public CScriptHost {
 public:
  explicit CCoreScriptHost(CCore& core) : m_core(core) {}

  // Script files come through the file manager (or, in development mode,
  // from its data folder); until it is there no script can be read.
  std::optional<ScriptFile> LoadScriptFile(std::string_view) override { return std::nullopt; }

  void OnItemEvent(const ScriptEvent& event) override {
    m_core.OnItemEvent(event.scriptHandle, event.itemName, event.eventName, event.data, event.value);
  }

  std::optional<std::string> Command(std::string_view name, std::string_view argument) override {
    const char* answer = m_core.Command(std::string(name), std::string(argument));
    return answer != nullptr ? std::optional<std::string>(answer) : std::nullopt;
  }
  // Interface commands come with the interfaces of the scenes subsystem.
  std::optional<std::string> InterfaceCommand(std::string_view, std::string_view) override {
    return std::nullopt;
  }
  void PostQuitMessage() override { m_core.PostQuitMessage(); }

  // The restart steps outside the script manager are the game core's.
  bool RecreateMainInterface() override { return m_core.GetMainInterface() != nullptr; }
  void ClearSaveVariables() override {}
  void ResetSpwRandomEvents() override {}
  void ReInitGame() override { m_core.ReInitGame(); }

  uint32_t GetGameTime() override { return static_cast<uint32_t>(m_core.GetGameTimeMs()); }
  uint32_t GetTimerTime() override { return plat::TimeMilliseconds(); }
  int Rand() override { return plat::SharedRandom().Next(); }
  void SeedRand(uint32_t seed) override { plat::SharedRandom().Seed(seed); }

  std::string GetDataDir() override {
    const std::string& root = m_core.GetDataRoot();
    return root.empty() || root.back() == '\\' || root.back() == '/' ? root : root + "\\";
  }
  bool FileExists(std::string_view) override { return false; }

  std::string GetConfigValue(std::string_view section, std::string_view key) override {
    std::string value;
    m_core.GetSectionMemoVar(section, key, value);
    return value;
  }
  void SetConfigValue(std::string_view section, std::string_view key, std::string_view value) override {
    m_core.SetSectionMemoVar(section, key, value);
  }
  void QueueResetDisplay() override { m_core.QueueResetDisplay(); }

  void SetGameVersion(int major, int minor, int patch) override {
    m_core.SetGameVersion(major, minor, patch);
  }
  std::array<int, 3> GetGameVersion() override { return m_core.GetGameVersion(); }
  bool IsDevMode() override { return m_core.IsDevMode(); }
  bool IsRenderHardware() override { return m_core.UseHardware(); }
  void SkipFlips(int count) override { m_core.SetSkippedFlips(count); }
  // The input recorder's; it comes with the game core.
  void ClearInputEvent() override {}
  void PlaySequence(std::string_view) override {}
  bool IsSequenceRunning() override { return false; }

 private:
  CCore& m_core;
};

}  // namespace

void CCore::MakeScriptManager() {
  m_scriptHost = std::make_shared<CCoreScriptHost>(*this);
  m_scriptManager = std::make_unique<CScriptManager>(*m_scriptHost);
}

void CCore::QueueItemEvent(int scriptHandle, const std::string& item, const char* event) {
  m_scriptManager->AddEvent(scriptHandle, item.c_str(), event, nullptr, 0);
}

void CCore::InitializeScript(int scriptHandle) { m_scriptManager->InitializeScript(scriptHandle); }

namespace {

std::string GlobalText(CScriptManager& scripts, const char* name) {
  ScriptValue value;
  scripts.GetValueWithName(name, value);
  return value.type == ScriptValue::String ? value.text : std::string();
}

float GlobalNumber(CScriptManager& scripts, const char* name) {
  ScriptValue value;
  scripts.GetValueWithName(name, value);
  return value.type == ScriptValue::Number ? value.number : 0.0f;
}

}  // namespace

// The engine side of the script function RestaureWarpState: the level state
// that SaveWarpState left in the script globals is loaded and selected again.
void CCore::RestoreWarpState() {
  CScriptManager& scripts = *m_scriptManager;
  QueueLoadLevel(GlobalText(scripts, "CurLevelFile"));
  QueueSetStateLevel(GlobalText(scripts, "CurLevel"), GlobalText(scripts, "CurDecor"),
                     GlobalText(scripts, "CurScene"), "");
}

// The engine side of the script function RestaureOrientation.
void CCore::RestoreOrientation() {
  CScriptManager& scripts = *m_scriptManager;
  const std::array<float, 4> rotation = {
      GlobalNumber(scripts, "CurViewQuaternion0"), GlobalNumber(scripts, "CurViewQuaternion1"),
      GlobalNumber(scripts, "CurViewQuaternion2"), GlobalNumber(scripts, "CurViewQuaternion3")};
  const std::array<float, 3> translation = {GlobalNumber(scripts, "CurViewTranslation0"),
                                            GlobalNumber(scripts, "CurViewTranslation1"),
                                            GlobalNumber(scripts, "CurViewTranslation2")};
  SetPendingView(rotation, translation, GlobalNumber(scripts, "CurViewFOV"));
}
