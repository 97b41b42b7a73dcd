/*
 * Passes the script layer's requests on to the core, the shared random generator, the platform
 * clock and the file system, converting arguments and results on the way. The class adds no
 * fields: the core is fetched through GetCore() at the moment of a call, so it must exist before a
 * script makes one. The save manager and the input recorder may be absent; requests to them then
 * do nothing or answer false.
 */
#include "core/CoreScriptHost.h"

#include <filesystem>

#include "core/Core.h"
#include "core/InputRecorder.h"
#include "panorama/SpwRandomEvents.h"
#include "platform/debuglink/SocketDebugTransport.h"
#include "platform/system/Paths.h"
#include "platform/system/Random.h"
#include "platform/system/Time.h"
#include "save/SaveManager.h"
#include "script/ScriptFileSource.h"
#include "script/ScriptManager.h"

std::optional<ScriptFile> CCoreScriptHost::LoadScriptFile(std::string_view name) {
  return ReadScriptFile(GetCore()->GetFileManager(), GetCore()->IsDevMode(), name);
}

void CCoreScriptHost::OnItemEvent(const ScriptEvent& event) {
  GetCore()->OnItemEvent(event.scriptHandle, event.itemName, event.eventName, event.data, event.value);
}

// The core answers with a C string or null. Null becomes nullopt while an empty string stays an
// answer, so the caller can tell the two apart. The text is copied, so the result does not depend
// on how long the core keeps its buffer.
std::optional<std::string> CCoreScriptHost::Command(std::string_view name, std::string_view argument) {
  const char* answer = GetCore()->Command(std::string(name), std::string(argument));
  if (answer == nullptr) return std::nullopt;
  return std::string(answer);
}

// The core gives null when no interface is current, which arrives at the caller as nullopt, just
// like an interface that answered null.
std::optional<std::string> CCoreScriptHost::InterfaceCommand(std::string_view name, std::string_view argument) {
  const char* answer = GetCore()->InterfaceCommand(std::string(name), std::string(argument));
  if (answer == nullptr) return std::nullopt;
  return std::string(answer);
}

void CCoreScriptHost::PostQuitMessage(int exitCode) { GetCore()->PostQuitMessage("the game's script", exitCode); }

bool CCoreScriptHost::RecreateMainInterface() { return GetCore()->RecreateMainInterface(); }

// Before the root script runs again: it registers the save globals anew,
// and a registry emptied after it would leave every later save without them.
void CCoreScriptHost::ClearSaveVariables() {
  if (CSaveManager* saves = GetCore()->GetSaveManager()) saves->ClearVariables();
}

// Random idle events under way belong to the game that ends here.
void CCoreScriptHost::ResetSpwRandomEvents() { GetSpwRandomEvents().Reset(); }

void CCoreScriptHost::ReInitGame() { GetCore()->ReInitGame(); }

uint32_t CCoreScriptHost::GetGameTime() { return static_cast<uint32_t>(GetCore()->GetGameTimeMs()); }

uint32_t CCoreScriptHost::GetTimerTime() { return plat::TimeMilliseconds(); }

int CCoreScriptHost::Rand() { return plat::SharedRandom().Next(); }

// The generator is shared, so any other code that draws from it moves the sequence on between two
// script calls, even after the same seed.
void CCoreScriptHost::SeedRand(uint32_t seed) { plat::SharedRandom().Seed(seed); }

std::string CCoreScriptHost::GetDataDir() {
  std::string dir = GetCore()->GetDataRoot();
  // An empty root stays empty, because a lone separator would turn relative names into names at
  // the root of the drive. "C:\game" becomes "C:\game\", while "data/" is kept as it is.
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
  return dir;
}

bool CCoreScriptHost::FileExists(std::string_view dataRelativeName) {
  const auto path = plat::ResolvePath(GetCore()->GetDataRoot(), dataRelativeName);
  std::error_code error;
  // A name that does not resolve stops before the dereference. With the error_code overload a
  // failed lookup answers false instead of throwing, and a directory is not a regular file, so it
  // answers false too.
  return path && std::filesystem::is_regular_file(*path, error);
}

std::string CCoreScriptHost::GetConfigValue(std::string_view section, std::string_view key) {
  // Starts empty, so a key for which the core writes nothing reads as an empty string.
  std::string value;
  GetCore()->GetSectionMemoVar(section, key, value);
  return value;
}

void CCoreScriptHost::SetConfigValue(std::string_view section, std::string_view key, std::string_view value) {
  GetCore()->SetSectionMemoVar(section, key, value);
}

void CCoreScriptHost::QueueResetDisplay() { GetCore()->QueueResetDisplay(); }

void CCoreScriptHost::SetGameVersion(int major, int minor, int patch) {
  GetCore()->SetGameVersion(major, minor, patch);
}

std::array<int, 3> CCoreScriptHost::GetGameVersion() { return GetCore()->GetGameVersion(); }

bool CCoreScriptHost::IsDevMode() { return GetCore()->IsDevMode(); }

bool CCoreScriptHost::IsRenderHardware() { return GetCore()->UseHardware(); }

void CCoreScriptHost::SkipFlips(int count) { GetCore()->SetSkippedFlips(count); }

void CCoreScriptHost::ClearInputEvent() { GetCore()->m_leftButton = false; }

void CCoreScriptHost::PlaySequence(std::string_view file) {
  // A string_view need not end in a null character; the temporary string supplies one and lives
  // until the call returns.
  if (CInputRecorder* recorder = GetCore()->GetInputRecorder()) recorder->PlaySequence(std::string(file).c_str());
}

bool CCoreScriptHost::IsSequenceRunning() {
  const CInputRecorder* recorder = GetCore()->GetInputRecorder();
  return recorder != nullptr && recorder->IsPlaying();
}

namespace {

// A client started before the game is found at once; one that never comes
// leads to the "cannot be found" question, which a headless run answers with
// Cancel.
constexpr int kClientSearchMs = 2000;

}  // namespace

// Without the core's debugger setting the finder is empty. Otherwise the search is only prepared
// here: the connection is tried when the caller runs the finder, not when it asks for it.
CLuaDebugServer::ClientFinder CCoreScriptHost::DebuggerClientFinder() {
  if (!GetCore()->IsDebugger()) return {};
  return [] { return plat::ConnectToDebugClient(CLuaDebugServer::kClientName, kClientSearchMs); };
}
