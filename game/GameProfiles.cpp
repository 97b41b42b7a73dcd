// Player profiles: one folder per player in the user's data folder, with the
// player's settings in its own config.ini, the media gallery's list, the
// score file and the saves beside it.
#include <algorithm>
#include <set>
#include <sstream>
#include <system_error>
#include <utility>

#include "base/Log.h"
#include "game/GameCore.h"
#include "game/MainInterface.h"
#include "game/MediaList.h"
#include "panorama/WarpItem.h"
#include "platform/system/Paths.h"
#include "platform/system/Profile.h"
#include "platform/system/WholeFile.h"
#include "script/ScriptFunction.h"
#include "sound/SoundStartup.h"

namespace fs = std::filesystem;

namespace {

const char* const kProfileSection = "OPTIONS";
const char* const kSettingsFile = "config.ini";
const char* const kMediaFile = "Media.ini";
const char* const kNameKey = "sName";
constexpr int kFirstProfileNameText = 187;

// A display setting a profile keeps, under its own name beside the global
// option of config.ini it stands for.
struct DisplayKey {
  const char* global;
  const char* profile;
};
const DisplayKey kUse32{"bUse32BitsScreen", "bUse32"};
const DisplayKey kHardware{"bUseHardware", "bUseHardware"};
const DisplayKey kResolution{"bScreenResolution", "nResolution"};

// The value a display setting takes when `profile` is chosen: the profile's;
// config.ini's for a key the profile lacks, and for the first profile of a
// run, which then takes it.
std::string ChosenDisplaySetting(CGameCore& game, const std::string& profile, const DisplayKey& key,
                                 bool firstOfRun) {
  std::string global;
  if (!game.GetMemoVar(key.global, global)) global = '0';
  std::string stored;
  if (!game.GetProfileVar(profile, key.profile, stored)) return global;
  if (!firstOfRun) return stored;
  if (stored != global) game.SetProfileVar(profile, key.profile, global);
  return global;
}

// The names of a profile's old files that need no copy any more, one a
// line, kept in the profile's folder: a file copied once, or found already
// there, is the player's since, and one the player deletes stays deleted.
const char* const kCopiedRecord = ".copied-from-old-place";

std::set<std::string> ReadCopiedRecord(const fs::path& folder) {
  std::set<std::string> names;
  const auto bytes = plat::ReadOwnFile(folder / kCopiedRecord);
  std::istringstream lines(bytes ? *bytes : std::string());
  for (std::string line; std::getline(lines, line);) names.insert(line);
  return names;
}

void WriteCopiedRecord(const fs::path& folder, const std::set<std::string>& names) {
  std::string bytes;
  for (const std::string& name : names) bytes += name + '\n';
  std::string reason;
  if (!plat::WriteFileAtomically(folder / kCopiedRecord, bytes, &reason)) {
    LogMessage("Erreur( CGameCore \\ Start ) : %s non écrit, %s !\n", (folder / kCopiedRecord).string().c_str(),
               reason.c_str());
  }
}

// The copy of `old` for the user's data folder, unless a file stands there
// already: the one there is the player's since. False when the copy failed
// and should be tried again at the next start.
bool CopyOldProfileFile(const fs::path& old, const fs::path& copy) {
  std::error_code error;
  if (fs::symlink_status(copy, error).type() != fs::file_type::not_found) return true;
  std::string reason;
  if (!plat::CopyFileAtomically(old, copy, &reason)) {
    LogMessage("Erreur( CGameCore \\ Start ) : %s non copié, %s !\n", old.string().c_str(), reason.c_str());
    return false;
  }
  LogMessage("CGameCore \\ Start : %s copied from %s\n", copy.string().c_str(), old.string().c_str());
  return true;
}

// Every file of one old profile folder not copied before.
void CopyOldProfileFolder(const fs::path& old, const fs::path& folder) {
  std::set<std::string> copied = ReadCopiedRecord(folder);
  const size_t known = copied.size();
  std::error_code kind;
  for (fs::directory_iterator file(old, kind), end; !kind && file != end; file.increment(kind)) {
    std::error_code fileKind;
    if (file->symlink_status(fileKind).type() == fs::file_type::directory) continue;
    const std::string name = file->path().filename().string();
    if (file->path().extension() == ".part" || copied.count(name) != 0) continue;
    if (CopyOldProfileFile(file->path(), folder / name)) copied.insert(name);
  }
  if (copied.size() != known) WriteCopiedRecord(folder, copied);
}

}  // namespace

bool CGameCore::IsSafeProfileName(const std::string& name) { return plat::IsPlainFolderName(name); }

std::optional<fs::path> CGameCore::ProfileFolder(const std::string& name) const {
  return plat::ProfileDataDir(name);
}

// Profiles used to lie under "..\Users\" beside the data root, which may be
// an install folder the player cannot write. A file found only there is
// copied into the user's data folder once, and the copy recorded; the old
// one is left as it was.
void CGameCore::CopyOldProfiles() {
  if (GetDataRoot().empty()) return;
  const fs::path old = (fs::path(GetDataRoot()) / ".." / "Users").lexically_normal();
  std::error_code error;
  for (fs::directory_iterator profile(old, error), end; !error && profile != end; profile.increment(error)) {
    std::error_code kind;
    const auto folder = ProfileFolder(profile->path().filename().string());
    if (!folder || profile->symlink_status(kind).type() != fs::file_type::directory) continue;
    CopyOldProfileFolder(profile->path(), *folder);
  }
}

int CGameCore::GetProfileCount() const {
  std::string value;
  GetMemoVar("nProfiles", value);
  return std::atoi(value.c_str());
}

bool CGameCore::FindFirstProfile(std::string& name) {
  m_profileSearch.clear();
  m_profileSearchNext = 0;
  std::error_code error;
  for (fs::directory_iterator entry(plat::ProfilesDir(), error), end; !error && entry != end; entry.increment(error)) {
    m_profileSearch.push_back(entry->path().stem().string());
  }
  std::sort(m_profileSearch.begin(), m_profileSearch.end());
  return FindNextProfile(name);
}

bool CGameCore::FindNextProfile(std::string& name) {
  if (m_profileSearchNext >= m_profileSearch.size()) return false;
  name = m_profileSearch[m_profileSearchNext++];
  return true;
}

bool CGameCore::GetProfileVar(const std::string& profile, const std::string& key, std::string& out,
                              size_t maxLength) const {
  const auto folder = ProfileFolder(profile);
  if (!folder || key.empty()) return false;
  const std::string value = plat::GetProfileString(kProfileSection, key, "", *folder / kSettingsFile);
  if (value.empty()) return false;
  out = value.substr(0, maxLength);
  return true;
}

bool CGameCore::SetProfileVar(const std::string& profile, const std::string& key, const std::string& value) {
  const auto folder = ProfileFolder(profile);
  if (!folder || key.empty()) return false;
  std::string error;
  if (plat::WriteProfileString(kProfileSection, key, value, *folder / kSettingsFile, &error)) return true;
  LogMessage("Erreur( CGameCore \\ SetProfileVar ) : %s non écrit, %s !\n", key.c_str(), error.c_str());
  return false;
}

// A folder without settings is no profile yet: the saves may have made it.
// Nor is a settings file an earlier version left empty or cut short: each
// key the file lacks is written, so that the player's other keys stay; the
// profile counts as made when it gets its name.
bool CGameCore::CreateProfile(const std::string& name) {
  const auto folder = ProfileFolder(name);
  if (!folder) {
    LogMessage("Erreur( CGameCore \\ CreateProfile ) : Nom de profil refusé !\n");
    return false;
  }
  const fs::path settings = *folder / kSettingsFile;
  std::error_code error;
  fs::create_directories(*folder, error);
  const fs::file_type type = fs::symlink_status(settings, error).type();
  if (type != fs::file_type::not_found && type != fs::file_type::regular) return false;

  const int count = GetProfileCount();
  std::string use32, hardware, resolution;
  GetMemoVar("bUse32BitsScreen", use32);
  GetMemoVar("bUseHardware", hardware);
  GetMemoVar("bScreenResolution", resolution);
  const char* nameText = GetTextTable().GetString(kFirstProfileNameText + count);
  const std::pair<const char*, std::string> defaults[] = {
      {kNameKey, nameText != nullptr ? nameText : ""},
      {"bSubtitle", "1"},
      {"bUseHardware", hardware},
      {"bUse32", use32},
      {"nWarpSpeed", "2"},
      {"nResolution", resolution},
      {"nVolume", "100"},
  };
  bool wrote = false;
  for (const auto& [key, value] : defaults) {
    // No value read from a file holds a line end: the key is missing.
    if (plat::GetProfileString(kProfileSection, key, "\n", settings) != "\n") continue;
    SetProfileVar(name, key, value);
    if (key == kNameKey) SetMemoVar("nProfiles", std::to_string(count + 1));
    wrote = true;
  }
  return wrote;
}

// The first profile chosen in a run takes the display settings the game
// started with, those of config.ini, so that the player's edits of that
// file hold; a profile chosen later brings its own. A key the profile lacks
// keeps the setting in force either way.
bool CGameCore::SetProfile(const std::string& name) {
  if (!IsSafeProfileName(name)) {
    LogMessage("Erreur( CGameCore \\ SetProfile ) : Nom de profil refusé !\n");
    return true;
  }
  const bool firstOfRun = m_profileName.empty();
  m_profileName = name;
  // A player chosen for the first time gets a folder, for the gallery's
  // entries, and settings at once, not at the first save.
  CreateProfile(name);
  const std::string use32 = ChosenDisplaySetting(*this, name, kUse32, firstOfRun);
  const std::string hardware = ChosenDisplaySetting(*this, name, kHardware, firstOfRun);
  const std::string resolution = ChosenDisplaySetting(*this, name, kResolution, firstOfRun);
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
  CMainInterface* main = GameMainInterface(*this);
  if (GetProfileVar(name, "bSubtitle", subtitles) && main != nullptr && (subtitles == "0" || subtitles == "1")) {
    main->SetSubtitles(subtitles == "1");
  }
  return true;
}

void CGameCore::SetPanoramaSpeed(const std::string& digit) {
  static const float kSpeeds[] = {0.25f, 0.5f, 1.0f, 1.5f, 2.25f};
  if (!digit.empty() && digit[0] >= '0' && digit[0] <= '4') CWarpItem::SetSpeed(kSpeeds[digit[0] - '0']);
}

// A line is kept once; a line break inside it would make it two entries,
// and a line longer than the readers' buffers is never read back whole.
void CGameCore::AddMediaEntry(const std::string& line) {
  const auto folder = ProfileFolder(m_profileName);
  if (!folder || line.find_first_of("\r\n") != std::string::npos) return;
  if (line.size() + 1 > CMediaList::kLineLimit) {
    LogMessage("Erreur( CGameCore \\ AddMediaEntry ) : ligne de %zu caractères trop longue, non écrite !\n",
               line.size());
    return;
  }
  const auto append = [&line](const std::string& current) -> std::optional<std::string> {
    std::istringstream in(current);
    for (std::string existing; std::getline(in, existing);) {
      // A file written with CRLF line ends holds the line before its '\r'.
      if (!existing.empty() && existing.back() == '\r') existing.pop_back();
      if (existing == line) return std::nullopt;
    }
    std::string next = current;
    if (!next.empty() && next.back() != '\n') next += '\n';
    return next + line + '\n';
  };
  std::string error;
  if (!plat::UpdateFileAtomically(*folder / kMediaFile, append, &error)) {
    LogMessage("Erreur( CGameCore \\ AddMediaEntry ) : %s !\n", error.c_str());
  }
}
