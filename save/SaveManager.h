#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "save/SaveFile.h"

class CSurface;

// Saved games of the current profile. A slot number names a file:
//   0 .. list size - 1   the listed save of that index (0 is Save.000);
//   list size and above  Save.NNN of that number (listed after the next scan);
//   -1                   the temporary save Save.tmp, without thumbnail;
//   -2 and below         SaveNNN.tmp of the number -slot, without thumbnail.
// The profile's files lie in the user's data folder (plat::UserDataDir),
// under "Users" and the profile name; the temporary save beside "Users".
//
// A save is written whole to a temporary file and renamed over the old one,
// so a failed or interrupted save leaves the previous one as it was. A load
// reads and checks the whole file before it changes anything, so a failed
// load leaves the game as it was: it applies only the registered globals,
// each of its registered type and in its range, and a place (the warp
// state's level, decor and scene) only where one exists; it refuses any
// other record. Both say why they failed in the log.
//
// The game derives its own manager from this one, adding its records after
// the script variables and the inventory.
class CSaveManager {
 public:
  // Thumbnails are a quarter of the screen each way.
  static constexpr int kThumbnailDivisor = 4;
  static constexpr int kTemporarySlot = -1;
  // Variable types: the file's tags of their records.
  enum VariableType {
    kNumber = savefile::kTagNumber,
    kString = savefile::kTagString,
    kBoolean = savefile::kTagBoolean,
    kInventory = savefile::kTagInventory,
  };

  CSaveManager() = default;
  virtual ~CSaveManager() = default;
  CSaveManager(const CSaveManager&) = delete;
  CSaveManager& operator=(const CSaveManager&) = delete;

  // The thumbnail size, from the core's screen: floor(side x scale + 0.5).
  bool Init(int capacity, float scale);
  // No name: the temporary save, whatever the slot (but below -1).
  bool Save(int slot, const char* name);
  bool Load(int slot);
  // Load's work on a file's bytes; `origin` names them in the log.
  bool LoadBytes(std::string_view bytes, bool slotFile, const std::string& origin);
  // The header and thumbnail of a listed save, shown from now on; an index
  // that is not listed hides the thumbnail and gives false.
  bool SelectSave(unsigned index);
  // False only when the slot's file holds a readable header.
  bool IsEmptySlot(int slot) const;
  // Registers a script global (or, type 4, the inventory); false when the
  // name is registered already.
  bool AddVariable(const std::string& name, int type);
  void ClearVariables() { m_variables.clear(); }
  bool HasVariables() const { return !m_variables.empty(); }
  // Keeps the profile and lists its saves: entry 0 is always Save.000 (with
  // an empty name), then Save.001, Save.002 ... as long as they follow on
  // and read as saves.
  void UpdateSaveList(const std::string& profile);
  // The listed name; null past the list.
  const char* GetSaveName(unsigned index) const;
  size_t GetSaveCount() const { return m_paths.size(); }
  // The file of a slot; empty when the slot names none (no profile yet, an
  // unlisted slot to read).
  std::filesystem::path SlotPath(int slot, bool forWriting) const;

  // The screen shrunk to the thumbnail: what the next save carries.
  virtual void CaptureThumbnail();
  // The screen of frame `frame` before its cursor is drawn; the screen a
  // module or a movie leaves at `frame`, which is the last one presented
  // with its cursor: kept only when the frame before gave none.
  void CaptureThumbnailBeforeCursor(uint64_t frame);
  void CaptureLeftScreen(uint64_t frame);
  // The shown thumbnail onto `target`: x = 0 stretches it over the whole
  // target, any other x places it at its own size with its top-left corner
  // at (x, y). Nothing while none is shown.
  virtual void DrawThumbnail(int x, int y, CSurface* target);
  bool IsThumbnailShown() const { return m_thumbnailShown; }
  const savefile::SaveThumbnail& GetShownThumbnail() const { return m_shown; }
  int GetThumbnailWidth() const { return int(m_captured.width); }
  int GetThumbnailHeight() const { return int(m_captured.height); }

 protected:
  // Writes the game's own records after the base ones; gives their number,
  // or -1 (the save then fails).
  virtual int SaveRecords(CByteWriter& /*out*/) { return 0; }
  // Reads a record of the game's own tags into what ApplyRecords will
  // apply; false for a tag it does not know or bad data.
  virtual bool ParseRecord(uint8_t /*tag*/, CByteReader& /*in*/) { return false; }
  // Applies what ParseRecord read, once the whole file read well.
  virtual void ApplyRecords() {}
  // Forgets what ParseRecord read, after a file that failed.
  virtual void DropRecords() {}

 private:
  std::filesystem::path ProfileFolder() const;
  int WriteVariables(CByteWriter& out) const;
  bool CanApply(const savefile::ParsedSave& save, std::string& error) const;
  bool CanApplyInventory(const savefile::ParsedSave& save, std::string& error) const;
  bool CanApplyPlace(const savefile::ParsedSave& save, std::string& error) const;
  void Apply(const savefile::ParsedSave& save) const;
  void ShowThumbnail(const savefile::ParsedSave& save);

  std::map<std::string, int> m_variables;
  savefile::SaveThumbnail m_captured;
  uint64_t m_capturedFrame = UINT64_MAX;
  savefile::SaveThumbnail m_shown;
  bool m_thumbnailShown = false;
  std::string m_profile;
  bool m_firstSlotExists = false;
  std::vector<std::string> m_names;
  std::vector<std::filesystem::path> m_paths;
};

// The local time as "dd/mm/yyyy hh:mm", or month first where the user's
// locale writes dates month first, for the names the scripts give their
// saves. The buffer is static: the next call overwrites it.
const char* FormatSaveTime();
// `time` as "dd/mm/yyyy hh:mm[:ss]" or "mm/dd/yyyy hh:mm[:ss]".
std::string FormatSaveDate(const std::tm& time, bool dayFirst, bool withSeconds);
// Whether a strftime date format puts the day before the month.
bool IsDayFirst(const char* dateFormat);
