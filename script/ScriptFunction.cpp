/*
 * Carries out the engine-control calls that scripts make, mostly by passing them to the
 * CScriptHost reached through the CScriptManager given with each call. Null texts from the script
 * become empty strings on the way to the host. The class keeps no state of its own: settings, the
 * random generator, the clock and the game version live in the host. Only starting a script and
 * restarting the game also work on the manager itself, and there the order of steps matters.
 */
#include "script/ScriptFunction.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "base/Log.h"
#include "script/ScriptBinding.h"
#include "script/ScriptHost.h"
#include "script/ScriptManager.h"

namespace {

// A text argument the script left nil reads as empty.
std::string_view Text(const char* text) { return text != nullptr ? text : ""; }

// The configuration readers took at most 259 characters.
constexpr size_t kMemoValueLimit = 259;

// Shared by the two memo readers. An empty value counts as a failed read, because the host gives
// "" for a missing key as well as for an empty one; the script then gets no value and the key is
// logged.
std::optional<std::string> ReadMemoVar(CScriptManager& manager, std::string_view section, const char* key) {
  std::string value = manager.GetHost().GetConfigValue(section, Text(key));
  // A longer value is cut, not refused: 300 characters come back as the first 259.
  if (value.size() > kMemoValueLimit) value.resize(kMemoValueLimit);
  if (!value.empty()) return value;
  LogMessage("%s", key != nullptr ? key : "");
  LogMessage("\nErreur ( CScriptFunction \\ GetMemoVar ) : Erreur lecture variable mémo !\n");
  return std::nullopt;
}

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The longest start of `text` that is a decimal number, read as one; "0x10",
// "inf" and "nan" are no decimal numbers (strtod alone would take them).
double ReadDecimalPrefix(const char* text) {
  // Traced with " -12.5e3abc": the space is skipped, `end` passes the sign, 12, the point, 5 and
  // then e3, so strtod gets "-12.5e3" and gives -12500.
  const char* start = text;
  while (std::isspace(static_cast<unsigned char>(*start))) ++start;
  const char* end = start;
  if (*end == '+' || *end == '-') ++end;
  const char* mantissa = end;
  while (IsDigit(*end)) ++end;
  const bool integerDigits = end != mantissa;
  if (*end == '.') ++end;
  const char* fraction = end;
  while (IsDigit(*end)) ++end;
  // At least one digit is needed on either side of the point: "5." and ".5" are numbers, while "."
  // and "-" read as 0.
  if (!integerDigits && end == fraction) return 0;
  if (*end == 'e' || *end == 'E') {
    const char* exponent = end + 1;
    if (*exponent == '+' || *exponent == '-') ++exponent;
    // The exponent counts only when a digit follows it; in "12e+" `end` stays before the "e" and
    // the result is 12.
    if (IsDigit(*exponent)) {
      while (IsDigit(*exponent)) ++exponent;
      end = exponent;
    }
  }
  // strtod sees a copy of the accepted part alone. Given the full text "0x10" it would read on
  // past the 0 and return 16.
  return std::strtod(std::string(start, end).c_str(), nullptr);
}

}  // namespace

std::optional<std::string> CScriptFunction::SendCommand(CScriptManager& manager, const char* command,
                                                        const char* argument) {
  return manager.GetHost().Command(Text(command), Text(argument));
}

std::optional<std::string> CScriptFunction::SendCommandInterface(CScriptManager& manager, const char* command,
                                                                 const char* argument) {
  return manager.GetHost().InterfaceCommand(Text(command), Text(argument));
}

void CScriptFunction::ExitGame(CScriptManager& manager) { manager.GetHost().PostQuitMessage(0); }

// Gives the script a fresh handle and no owner. The handle is used up even when loading fails. A
// result of 0 means that the script was loaded; the outcome of InitializeScript does not change
// it.
int CScriptFunction::ExecuteScript(CScriptManager& manager, const char* file) {
  const int handle = NewScriptHandle();
  if (!manager.CreateScript(nullptr, handle, file)) return -1;
  manager.InitializeScript(handle);
  return 0;
}

// The steps run in this order and stop at the first failure, with the earlier ones left done: when
// the root script fails, the interface is already rebuilt and the save variables are cleared, but
// the random events and the core are not reset.
int CScriptFunction::ReInitGame(CScriptManager& manager) {
  CScriptHost& host = manager.GetHost();
  if (!host.RecreateMainInterface()) return -1;
  host.ClearSaveVariables();
  if (!manager.ReInit()) return -1;
  host.ResetSpwRandomEvents();
  host.ReInitGame();
  return 0;
}

void CScriptFunction::Log(const char* text) {
  // The text is passed as an argument, not as the format, so a percent sign in it is printed as it
  // stands.
  if (text != nullptr) LogMessage("%s", text);
}

int CScriptFunction::Random(CScriptManager& manager, int n) {
  const int r = manager.GetHost().Rand();
  // Maps 0..32767 onto 0..n with n included: for n = 6, 16384 gives 3 and only 32767 gives 6.
  // Multiplying by the double first keeps a large n from overflowing int.
  return script_binding::TruncateToInt(r * (1.0 / 32767) * n);
}

// A seed of -1 asks for the timer's time. The value used is returned so that the script can repeat
// the sequence later, as a double because a timer value above 2147483647 does not fit an int.
double CScriptFunction::SeedRandom(CScriptManager& manager, int seed) {
  const uint32_t used = seed == -1 ? manager.GetHost().GetTimerTime() : static_cast<uint32_t>(seed);
  manager.GetHost().SeedRand(used);
  return seed == -1 ? static_cast<double>(used) : seed;
}

uint32_t CScriptFunction::GetTime(CScriptManager& manager) { return manager.GetHost().GetGameTime(); }

int CScriptFunction::ToNumber(const char* text) {
  return text != nullptr ? script_binding::TruncateToInt(ReadDecimalPrefix(text)) : 0;
}

// The fraction is dropped, not rounded: 3.9 gives "3".
std::string CScriptFunction::ToString(float number) {
  return std::to_string(script_binding::TruncateToInt(number));
}

// Only joins text and does not check that the file exists. No separator is added after the data
// folder, which already ends with a backslash.
std::string CScriptFunction::BuildCmnPath(CScriptManager& manager, const char* name) {
  return manager.GetHost().GetDataDir() + "CMN\\CMN\\" + std::string(Text(name));
}

int CScriptFunction::IsFileExist(CScriptManager& manager, const char* name) {
  return manager.GetHost().FileExists(Text(name)) ? 1 : 0;
}

std::optional<std::string> CScriptFunction::GetMemoVar(CScriptManager& manager, const char* key) {
  return ReadMemoVar(manager, "OPTION", key);
}

int CScriptFunction::SetMemoVar(CScriptManager& manager, const char* key, const char* value) {
  manager.GetHost().SetConfigValue("OPTION", Text(key), Text(value));
  return 0;
}

std::optional<std::string> CScriptFunction::GetSectionMemoVar(CScriptManager& manager, const char* section,
                                                              const char* key) {
  return ReadMemoVar(manager, Text(section), key);
}

int CScriptFunction::SetSectionMemoVar(CScriptManager& manager, const char* section, const char* key,
                                       const char* value) {
  manager.GetHost().SetConfigValue(Text(section), Text(key), Text(value));
  return 0;
}

// All four settings are written before the reset is queued, so they are in place when the display
// is rebuilt. The result is 1 in every case.
int CScriptFunction::GfxEngineUpdate(CScriptManager& manager, int hardware, int sprites32, int screen32,
                                     int resolution, int /*unused*/) {
  CScriptHost& host = manager.GetHost();
  host.SetConfigValue("OPTION", "bUseHardware", std::to_string(hardware));
  host.SetConfigValue("OPTION", "bUse32BitsSprites", std::to_string(sprites32));
  host.SetConfigValue("OPTION", "bUse32BitsScreen", std::to_string(screen32));
  host.SetConfigValue("OPTION", "bScreenResolution", std::to_string(resolution));
  host.QueueResetDisplay();
  return 1;
}

void CScriptFunction::SetGameVersion(CScriptManager& manager, int major, int minor, int patch) {
  manager.GetHost().SetGameVersion(major, minor, patch);
}

std::string CScriptFunction::GetGameVersion(CScriptManager& manager) {
  const auto version = manager.GetHost().GetGameVersion();
  char text[64];
  std::snprintf(text, sizeof text, "%1d.%1d.%1d", version[0], version[1], version[2]);
  return text;
}

int CScriptFunction::IsDevMode(CScriptManager& manager) { return manager.GetHost().IsDevMode() ? 1 : 0; }

int CScriptFunction::IsRenderHardware(CScriptManager& manager) {
  return manager.GetHost().IsRenderHardware() ? 1 : 0;
}

void CScriptFunction::SkipFlips(CScriptManager& manager, int count) { manager.GetHost().SkipFlips(count); }

void CScriptFunction::ClearInputEvent(CScriptManager& manager) { manager.GetHost().ClearInputEvent(); }

void CScriptFunction::PlaySequence(CScriptManager& manager, const char* file) {
  manager.GetHost().PlaySequence(Text(file));
}

int CScriptFunction::IsSequenceRunning(CScriptManager& manager) {
  return manager.GetHost().IsSequenceRunning() ? 1 : 0;
}

// The screen colour filter is driven by the game commands of SendCommand.
void CScriptFunction::CreateColorFilter(int, int, int) {}
void CScriptFunction::DestroyColorFilter() {}
