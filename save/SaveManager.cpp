/*
 * Saves, lists and loads the games of one profile and keeps their thumbnails. Init comes first,
 * since its thumbnail size decides which stored images a load accepts; UpdateSaveList then sets
 * the profile and the list from which SlotPath turns slot numbers into files. Save builds the
 * whole file in memory before it touches the disk, while a load runs through parsing, checking and
 * applying in that order. Two images are held: m_captured, which the next slot save carries, and
 * m_shown, which DrawThumbnail paints.
 */
#include "save/SaveManager.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <utility>

#include "base/Log.h"
#include "core/Core.h"
#include "display/Blit.h"
#include "display/DirectDrawWindow.h"
#include "display/PixelFormat.h"
#include "platform/system/Paths.h"
#include "platform/system/Time.h"
#include "platform/system/WholeFile.h"
#include "scene/Interface.h"
#include "scene/LevelPlace.h"
#include "scene/ViewGlobals.h"
#include "script/ScriptGlobals.h"

namespace fs = std::filesystem;
using namespace savefile;

namespace {

const char* const kTemporaryName = "temporaire";

// The pattern must take a long long. The 03 in the callers' patterns is a minimum width: 7 gives
// Save.007, 1234 gives Save.1234.
std::string Numbered(const char* pattern, long long number) {
  char name[32];
  std::snprintf(name, sizeof name, pattern, number);
  return name;
}

void LogFailure(const char* operation, const std::string& reason) {
  LogMessage("Erreur( CSaveManager \\ %s ) : %s !\n", operation, reason.c_str());
}

// The thumbnail as a surface over its own pixels.
void AttachSurface(CMemorySurface& surface, SaveThumbnail& thumbnail) {
  // The surface gets a bare pointer, so the thumbnail must outlive it and its vector must not be
  // resized meanwhile.
  surface.Attach(thumbnail.width, thumbnail.height, CPixelFormat(PIXEL_A8R8G8B8), thumbnail.pixels.data());
}

// The order the user's locale writes dates in (LC_ALL, LC_TIME, LANG).
bool LocaleIsDayFirst() {
  // A locale object of its own leaves the locale of the whole process unchanged. If it cannot be
  // made, dates are written month first.
  const locale_t locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return false;
  const bool dayFirst = IsDayFirst(nl_langinfo_l(D_FMT, locale));
  // Freed only after IsDayFirst has run, as the format string belongs to the locale.
  freelocale(locale);
  return dayFirst;
}

}  // namespace

bool IsDayFirst(const char* dateFormat) {
  // "%d/%m/%Y" gives true and "%m/%d/%Y" false. "%d %b %Y" has no %m and counts as day first; a
  // format with neither %d nor %e gives false.
  const char* day = std::strstr(dateFormat, "%d");
  if (day == nullptr) day = std::strstr(dateFormat, "%e");
  const char* month = std::strstr(dateFormat, "%m");
  return day != nullptr && (month == nullptr || day < month);
}

std::string FormatSaveDate(const std::tm& time, bool dayFirst, bool withSeconds) {
  // tm_mon counts from 0: tm_mday 5 with tm_mon 2 begins "05/03" day first and "03/05" month
  // first.
  const int first = dayFirst ? time.tm_mday : time.tm_mon + 1;
  const int second = dayFirst ? time.tm_mon + 1 : time.tm_mday;
  char text[64];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d %02d:%02d", first, second, time.tm_year + 1900, time.tm_hour,
                time.tm_min);
  std::string date = text;
  if (withSeconds) {
    std::snprintf(text, sizeof text, ":%02d", time.tm_sec);
    date += text;
  }
  return date;
}

const char* FormatSaveTime() {
  static std::string text;
  text = FormatSaveDate(plat::LocalTime(), LocaleIsDayFirst(), false);
  return text.c_str();
}

// The capacity the core passes is no limit: the list and the slot numbers
// are bounded by the files alone.
bool CSaveManager::Init(int /*capacity*/, float scale) {
  const CCore* core = GetCore();
  // A side of 1366 at scale 0.25 is 341.5, which rounds to 342. The lower bound of 0 matters
  // because converting a negative double to unsigned is undefined.
  const auto side = [scale](int screen) { return uint32_t(std::max(0.0, std::floor(screen * double(scale) + 0.5))); };
  m_captured = SaveThumbnail{side(core->GetScreenWidth()), side(core->GetScreenHeight()), {}};
  // Zeroed pixels give a save made before the first capture a full-size image, so the file still
  // matches its stated width and height.
  m_captured.pixels.assign(size_t(m_captured.width) * m_captured.height, 0);
  m_shown = m_captured;
  m_thumbnailShown = false;
  return true;
}

// An empty path means no profile folder; SlotPath and UpdateSaveList test for it.
fs::path CSaveManager::ProfileFolder() const {
  return plat::ProfileDataDir(m_profile).value_or(fs::path());
}

fs::path CSaveManager::SlotPath(int slot, bool forWriting) const {
  // Decided before the profile is looked up, because the temporary save needs none.
  if (slot == kTemporarySlot) return plat::UserDataDir() / "Save.tmp";
  const fs::path folder = ProfileFolder();
  if (folder.empty()) return {};
  // Slot -2 gives Save002.tmp. Widening before the minus sign keeps the lowest int from
  // overflowing.
  if (slot < kTemporarySlot) return folder / Numbered("Save%03lld.tmp", -static_cast<long long>(slot));
  // Listed slots use the scanned path. Past the list, a number gets a path only for writing, so a
  // load of it fails without looking at the disk.
  if (size_t(slot) < m_paths.size()) return m_paths[size_t(slot)];
  return forWriting ? folder / Numbered("Save.%03lld", slot) : fs::path();
}

bool CSaveManager::AddVariable(const std::string& name, int type) {
  // A second registration of a name changes nothing: the first type stays.
  return m_variables.emplace(name, type).second;
}

// Gives the number of records written, not of registered names: an inventory entry yields one
// record per item, so three items count 3 and an empty inventory 0. The map makes the records
// follow name order.
int CSaveManager::WriteVariables(CByteWriter& out) const {
  CScriptManager* scripts = GetCore()->GetScriptManager();
  int count = 0;
  for (const auto& [name, type] : m_variables) {
    if (type == kInventory) {
      CInterface* main = GetCore()->GetMainInterface();
      for (const char* item = main ? main->GetNextItemName(true) : nullptr; item; item = main->GetNextItemName(false)) {
        WriteInventoryItem(out, item);
        ++count;
      }
      continue;
    }
    SaveVariable variable;
    variable.type = type;
    variable.name = name;
    if (scripts != nullptr && type == kNumber) GetScriptGlobalNumber(*scripts, name.c_str(), variable.number);
    if (scripts != nullptr && type == kString) GetScriptGlobalString(*scripts, name.c_str(), variable.text);
    if (scripts != nullptr && type == kBoolean) GetScriptGlobalBool(*scripts, name.c_str(), variable.flag);
    // What cannot be read back must not be written.
    if (name.size() > kMaxName || variable.text.size() > kMaxText) {
      LogFailure("Save", "variable trop longue " + name.substr(0, kMaxName));
      // The bytes already appended do no harm, since Save returns on -1 before it opens any file.
      return -1;
    }
    WriteVariable(out, variable);
    ++count;
  }
  return count;
}

bool CSaveManager::Save(int slot, const char* name) {
  // Save(3, nullptr) therefore goes to Save.tmp, while Save(-3, nullptr) keeps Save003.tmp.
  if (name == nullptr && slot >= kTemporarySlot) slot = kTemporarySlot;
  const fs::path path = SlotPath(slot, true);
  if (path.empty()) {
    LogFailure("Save", "pas de profil");
    return false;
  }
  CByteWriter out;
  SaveHeader header;
  header.name = name != nullptr ? name : kTemporaryName;
  // ReadHeader refuses a name above kMaxName, so a longer one is cut rather than written
  // unreadable.
  header.name.resize(std::min(header.name.size(), kMaxName));
  header.date = FormatSaveDate(plat::LocalTime(), LocaleIsDayFirst(), true);
  // The test slot >= 0 must stay the same as in Load, because nothing in the file says whether a
  // thumbnail follows the header.
  WriteHeader(out, header, slot >= 0 ? &m_captured : nullptr);
  const int base = WriteVariables(out);
  const int own = base < 0 ? -1 : SaveRecords(out);
  if (own < 0) return false;
  // The header went out with a count of 0, since the total is known only now: 12 base records and
  // 3 of the game's own put 15 in its place.
  out.PatchU32(kRecordCountOffset, uint32_t(base + own));
  // The error can be ignored here: a folder that could not be made shows up as a failure of the
  // write below.
  std::error_code ignored;
  fs::create_directories(path.parent_path(), ignored);
  // What a save killed on its way left behind.
  for (const fs::path& leftover : plat::RemoveLeftoverParts(path.parent_path())) {
    LogMessage("CSaveManager \\ Save : %s removed, left by an interrupted write\n", leftover.string().c_str());
  }
  std::string error;
  if (!plat::WriteFileAtomically(path, out.Data(), &error)) {
    LogFailure("Save", error);
    return false;
  }
  // Only the picture is replaced; whether a thumbnail is shown at all stays as it was.
  if (slot >= 0) m_shown = m_captured;
  return true;
}

// Every record names what the game registered, with its registered type,
// and every value lies in its range; everything the load will ask for
// exists. Then nothing can fail halfway, and nothing the game does not save
// is overwritten.
bool CSaveManager::CanApply(const ParsedSave& save, std::string& error) const {
  for (const SaveVariable& variable : save.variables) {
    const auto registered = m_variables.find(variable.name);
    // The inventory's entry is no script global, so a variable record bearing its name is refused
    // too.
    if (registered == m_variables.end() || registered->second == kInventory) {
      error = "variable non enregistrée " + variable.name;
      return false;
    }
    if (registered->second != variable.type) {
      error = "type " + std::to_string(variable.type) + " de " + variable.name + ", enregistrée du type " +
              std::to_string(registered->second);
      return false;
    }
    if (variable.type == kNumber && !view_globals::IsInRange(variable.name, variable.number)) {
      error = "valeur hors limites de " + variable.name;
      return false;
    }
  }
  // The second check runs only if the first passes, so the error keeps the first reason found.
  return CanApplyInventory(save, error) && CanApplyPlace(save, error);
}

// A save that names a place (any of the level, decor and scene) must name
// one the game can put the player in: a load that could not would leave
// the game without a current scene. A save made where there was no place
// (at the title) names none, and loads as it always did.
bool CSaveManager::CanApplyPlace(const ParsedSave& save, std::string& error) const {
  LevelPlace place;
  const std::pair<const char*, std::string*> globals[] = {{"CurLevelFile", &place.levelFile},
                                                          {"CurLevel", &place.level},
                                                          {"CurDecor", &place.decor},
                                                          {"CurScene", &place.scene}};
  bool named = false;
  for (const SaveVariable& variable : save.variables) {
    for (const auto& [name, text] : globals) {
      if (variable.type != kString || variable.name != name) continue;
      *text = variable.text;
      // CurLevelFile alone does not name a place: with the other three empty or absent, no lookup
      // is made. If a name occurs twice, the later text is used.
      named = named || (text != &place.levelFile && !text->empty());
    }
  }
  if (!named || FindLevelPlace(place, error)) return true;
  error = "lieu introuvable, " + error;
  return false;
}

bool CSaveManager::CanApplyInventory(const ParsedSave& save, std::string& error) const {
  // Apply touches the main interface only when there are items, so without them neither it nor a
  // registration is needed.
  if (save.inventory.empty()) return true;
  // Searched by type, because AddVariable accepts the inventory under any name.
  const bool registered = std::any_of(m_variables.begin(), m_variables.end(),
                                      [](const auto& variable) { return variable.second == kInventory; });
  if (!registered) {
    error = "inventaire non enregistré";
    return false;
  }
  if (GetCore()->GetMainInterface() == nullptr) {
    error = "pas d'interface pour l'inventaire";
    return false;
  }
  for (const std::string& name : save.inventory) {
    if (GetCore()->FindItem(name) == nullptr) {
      error = "objet inconnu " + name;
      return false;
    }
  }
  return true;
}

// Call only after CanApply has accepted the same save: the main interface and each found item are
// used here without a null test.
void CSaveManager::Apply(const ParsedSave& save) const {
  if (!save.inventory.empty()) {
    CInterface* main = GetCore()->GetMainInterface();
    main->ClearItems();
    for (const std::string& name : save.inventory) main->AddItem(GetCore()->FindItem(name));
  }
  CScriptManager* scripts = GetCore()->GetScriptManager();
  if (scripts == nullptr) return;
  for (const SaveVariable& variable : save.variables) {
    const char* name = variable.name.c_str();
    if (variable.type == kNumber) SetScriptGlobalNumber(*scripts, name, variable.number);
    if (variable.type == kString) SetScriptGlobalString(*scripts, name, variable.text);
    // A boolean is a script number, 1 or 0.
    if (variable.type == kBoolean) SetScriptGlobalNumber(*scripts, name, variable.flag ? 1.0f : 0.0f);
  }
}

void CSaveManager::ShowThumbnail(const ParsedSave& save) {
  // A save whose image had another size hides the thumbnail; m_shown keeps its old pixels, which
  // are not drawn meanwhile.
  m_thumbnailShown = save.hasThumbnail;
  if (save.hasThumbnail) m_shown = save.thumbnail;
}

// ParseRecord sets the game's own records aside during the parse. They take effect in
// ApplyRecords, after the base records, or are forgotten through DropRecords if the parse or the
// check fails.
bool CSaveManager::LoadBytes(std::string_view bytes, bool slotFile, const std::string& origin) {
  ParsedSave save;
  std::string error;
  const auto parseRecord = [this](uint8_t tag, CByteReader& in) { return ParseRecord(tag, in); };
  if (!ParseSave(bytes, slotFile, m_captured.width, m_captured.height, parseRecord, save, error) ||
      !CanApply(save, error)) {
    LogFailure("Load", origin + " : " + error);
    DropRecords();
    return false;
  }
  Apply(save);
  ApplyRecords();
  // Other files carry no image, so loading one leaves the shown thumbnail alone.
  if (slotFile) ShowThumbnail(save);
  return true;
}

bool CSaveManager::Load(int slot) {
  const fs::path path = SlotPath(slot, false);
  std::string error;
  const auto bytes = path.empty() ? std::nullopt : plat::ReadOwnFile(path, &error);
  if (!bytes) {
    LogFailure("Load", path.empty() ? "pas de sauvegarde " + std::to_string(slot) : path.string() + " : " + error);
    return false;
  }
  return LoadBytes(*bytes, slot >= 0, path.string());
}

// The header and thumbnail only.
bool CSaveManager::SelectSave(unsigned index) {
  // A negative index from a script arrives here as a huge unsigned number, so -1 hides the
  // thumbnail as well.
  if (index >= m_paths.size()) {
    m_thumbnailShown = false;
    return false;
  }
  const auto bytes = plat::ReadOwnFile(m_paths[index]);
  ParsedSave save;
  // The reader works on a view of the bytes, which must therefore stay alive until the header is
  // read.
  CByteReader in(bytes ? std::string_view(*bytes) : std::string_view());
  if (!bytes || !ReadHeader(in, true, m_captured.width, m_captured.height, save) || save.header.version != kVersion) {
    return false;
  }
  ShowThumbnail(save);
  return true;
}

bool CSaveManager::IsEmptySlot(int slot) const {
  // Compared as signed numbers, so that negative slots pass on to SlotPath instead of counting as
  // past the list.
  if (slot >= int(m_paths.size())) return true;
  if (slot == 0 && !m_firstSlotExists) return true;
  const fs::path path = SlotPath(slot, false);
  const auto bytes = path.empty() ? std::nullopt : plat::ReadOwnFile(path);
  if (!bytes) return true;
  CByteReader in(*bytes);
  ParsedSave save;
  // The version is not compared, so a save of another version still counts as occupying its slot.
  return !ReadHeader(in, false, 0, 0, save);
}

void CSaveManager::UpdateSaveList(const std::string& profile) {
  m_profile = profile;
  m_names.clear();
  m_paths.clear();
  const fs::path folder = ProfileFolder();
  if (folder.empty()) return;
  std::error_code error;
  // Entry 0 is listed even without a file, which keeps each index equal to its file number. With
  // Save.001, Save.002 and Save.004 on disk the list has entries 0 to 2.
  m_paths.push_back(folder / "Save.000");
  m_names.emplace_back();
  m_firstSlotExists = fs::is_regular_file(m_paths[0], error);
  // The list ends at the first number that is missing or holds no save.
  for (int n = 1;; ++n) {
    const fs::path path = folder / Numbered("Save.%03lld", n);
    const auto bytes = plat::ReadOwnFile(path);
    if (!bytes) return;
    CByteReader in(*bytes);
    ParsedSave save;
    if (!ReadHeader(in, false, 0, 0, save)) return;
    m_paths.push_back(path);
    m_names.push_back(save.header.name);
  }
}

const char* CSaveManager::GetSaveName(unsigned index) const {
  // The pointer is valid until the next UpdateSaveList, which clears the names.
  return index < m_names.size() ? m_names[index].c_str() : nullptr;
}

void CSaveManager::CaptureThumbnail() {
  CSurface& screen = CDirectDrawWindow::BackSurface;
  if (m_captured.pixels.empty() || screen.width == 0 || screen.height == 0) return;
  CMemorySurface capture;
  // The surface lies over m_captured, so shrinking the screen into it fills the image in place.
  AttachSurface(capture, m_captured);
  ShrinkSurface(capture, screen);
}

void CSaveManager::CaptureThumbnailBeforeCursor(uint64_t frame) {
  CaptureThumbnail();
  m_capturedFrame = frame;
}

void CSaveManager::CaptureLeftScreen(uint64_t frame) {
  // After a capture at frame 100, leaving at 101 keeps that image without the cursor; leaving at
  // 102 takes the screen anew.
  if (m_capturedFrame + 1 != frame) CaptureThumbnail();
}

void CSaveManager::DrawThumbnail(int x, int y, CSurface* target) {
  if (!m_thumbnailShown || target == nullptr || m_shown.pixels.empty()) return;
  CMemorySurface shown;
  AttachSurface(shown, m_shown);
  const int w = int(m_shown.width), h = int(m_shown.height);
  if (x == 0) {
    // Rectangles here include their last row and column, hence the -1 on each far side.
    StretchSurface(*target, CRect(0, 0, int(target->width) - 1, int(target->height) - 1), shown,
                   CRect(0, 0, w - 1, h - 1));
    return;
  }
  // Only what lies on the target is drawn.
  const int left = std::max(x, 0), top = std::max(y, 0);
  // On a target 640 wide, an image 200 wide at x = 500 ends at column 639 and shows its columns 0
  // to 139. At x = -10 it starts at column 0 with its own column 10.
  const int right = std::min(x + w, int(target->width)) - 1, bottom = std::min(y + h, int(target->height)) - 1;
  // An image wholly outside ends up reversed: at x = 640 on that target, left is 640 and right
  // 639.
  if (left > right || top > bottom) return;
  StretchSurface(*target, CRect(left, top, right, bottom), shown,
                 CRect(left - x, top - y, right - x, bottom - y));
}
