// Player profiles: one folder per player under "..\Users\" beside the data
// root, with the player's settings in its own config.ini and the media
// gallery's list beside it.
#include <algorithm>
#include <fstream>
#include <system_error>

#include "base/Log.h"
#include "game/GameCore.h"
#include "game/MainInterface.h"
#include "panorama/WarpItem.h"
#include "platform/system/Profile.h"
#include "script/ScriptFunction.h"
#include "sound/SoundStartup.h"

namespace {

const char* const kProfileSection = "OPTIONS";
constexpr int kFirstProfileNameText = 187;
// A media line is one line of the list file.
constexpr size_t kMediaLineLength = 254;

}  // namespace

bool CGameCore::IsSafeProfileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (const unsigned char c : name) {
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

std::filesystem::path CGameCore::UsersFolder() const {
  return (std::filesystem::path(GetDataRoot()) / ".." / "Users").lexically_normal();
}

std::optional<std::filesystem::path> CGameCore::ProfileFolder(const std::string& name) const {
  if (!IsSafeProfileName(name)) return std::nullopt;
  return UsersFolder() / name;
}

int CGameCore::GetProfileCount() const {
  std::string value;
  GetMemoVar("nProfiles", value);
  return std::atoi(value.c_str());
}

bool CGameCore::GetProfileVar(const std::string& profile, const std::string& key, std::string& out,
                              size_t maxLength) const {
  const auto folder = ProfileFolder(profile);
  if (!folder || key.empty()) return false;
  const std::string value = plat::GetProfileString(kProfileSection, key, "", *folder / "config.ini");
  if (value.empty()) return false;
  out = value.substr(0, maxLength);
  return true;
}

bool CGameCore::SetProfileVar(const std::string& profile, const std::string& key, const std::string& value) {
  const auto folder = ProfileFolder(profile);
  if (folder && !key.empty()) plat::WriteProfileString(kProfileSection, key, value, *folder / "config.ini");
  return true;
}

bool CGameCore::CreateProfile(const std::string& name) {
  const auto folder = ProfileFolder(name);
  if (!folder) {
    LogMessage("Erreur( CGameCore \\ CreateProfile ) : Nom de profil refusé !\n");
    return false;
  }
  const int count = GetProfileCount();
  std::error_code error;
  std::filesystem::create_directories(UsersFolder(), error);
  if (!std::filesystem::create_directory(*folder, error)) return false;
  std::ofstream(*folder / "config.ini");

  std::string use32, hardware, resolution;
  GetMemoVar("bUse32BitsScreen", use32);
  GetMemoVar("bUseHardware", hardware);
  GetMemoVar("bScreenResolution", resolution);
  const char* nameText = GetTextTable().GetString(kFirstProfileNameText + count);
  SetProfileVar(name, "sName", nameText != nullptr ? nameText : "");
  SetProfileVar(name, "bSubtitle", "1");
  SetProfileVar(name, "bUseHardware", hardware);
  SetProfileVar(name, "bUse32", use32);
  SetProfileVar(name, "nWarpSpeed", "2");
  SetProfileVar(name, "nResolution", resolution);
  SetProfileVar(name, "nVolume", "100");
  SetMemoVar("nProfiles", std::to_string(count + 1));
  return true;
}

bool CGameCore::SetProfile(const std::string& name) {
  if (!IsSafeProfileName(name)) {
    LogMessage("Erreur( CGameCore \\ SetProfile ) : Nom de profil refusé !\n");
    return true;
  }
  m_profileName = name;
  // A key the profile lacks keeps the setting in force.
  std::string use32, hardware, resolution;
  if (!GetMemoVar("bUse32BitsScreen", use32)) use32 = "0";
  if (!GetMemoVar("bUseHardware", hardware)) hardware = "0";
  if (!GetMemoVar("bScreenResolution", resolution)) resolution = "0";
  GetProfileVar(name, "bUse32", use32);
  GetProfileVar(name, "bUseHardware", hardware);
  GetProfileVar(name, "nResolution", resolution);
  SetMemoVar("bUse32BitsScreen", use32);
  SetMemoVar("bScreenResolution", resolution);
  SetMemoVar("bUseHardware", hardware);
  CScriptFunction::GfxEngineUpdate(*GetScriptManager(), std::atoi(hardware.c_str()), std::atoi(use32.c_str()),
                                   std::atoi(use32.c_str()), std::atoi(resolution.c_str()), 0);
  std::string speed;
  if (GetProfileVar(name, "nWarpSpeed", speed)) SetPanoramaSpeed(speed);
  std::string volume;
  if (GetProfileVar(name, "nVolume", volume)) SetWaveOutVolume(std::clamp(std::atoi(volume.c_str()), 0, 100) * 0.01f);
  std::string subtitles;
  auto* main = dynamic_cast<CMainInterface*>(GetMainInterface());
  if (GetProfileVar(name, "bSubtitle", subtitles) && main != nullptr && (subtitles == "0" || subtitles == "1")) {
    main->SetSubtitles(subtitles == "1");
  }
  return true;
}

void CGameCore::SetPanoramaSpeed(const std::string& digit) {
  static const float kSpeeds[] = {0.25f, 0.5f, 1.0f, 1.5f, 2.25f};
  if (!digit.empty() && digit[0] >= '0' && digit[0] <= '4') CWarpItem::SetSpeed(kSpeeds[digit[0] - '0']);
}

// A line is kept once; a line break inside it would make it two entries.
void CGameCore::AddMediaEntry(const std::string& line) {
  const auto folder = ProfileFolder(m_profileName);
  if (!folder || line.find_first_of("\r\n") != std::string::npos) return;
  const std::filesystem::path file = *folder / "Media.ini";
  {
    std::ifstream in(file);
    for (std::string existing; std::getline(in, existing);) {
      if (existing.substr(0, kMediaLineLength) == line) return;
    }
  }
  std::ofstream out(file, std::ios::app);
  out << line << '\n';
}
