#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "files/BigFile.h"

// Where a data name lives: a loose file under the data root or on a disc,
// an entry of one of a disc's archives, or an entry of the patch archive.
// The list file "INS\Install.ins" registers every name; development mode
// registers nothing and reads every name as a loose file. Names are matched
// against the real files ignoring case.

// Location bytes of the list file.
constexpr uint8_t kLocationPatch = 254;
constexpr uint8_t kLocationLoose = 255;
constexpr uint8_t kNoDrive = 255;
constexpr int kDiscCount = 3;

struct RegisteredFile {
  uint8_t inArchive = 0;
  std::vector<uint8_t> locations;  // in registration order
};

// Readers are shared with the handles and streams opened in them, so that a
// reader registered again or dropped by Reset lives on until they close.
struct ArchiveSlot {
  uint8_t installed = 0;
  std::shared_ptr<CBigFile> archive;  // opened on first use
};

// One handle's file. The lock keeps a read on another thread (the sound
// streaming) from meeting a close of the same file.
struct OpenFileEntry {
  std::shared_ptr<CBigFile> archive;
  int archiveHandle = -1;
  std::FILE* file = nullptr;
  std::mutex lock;
};

class CFileManager {
 public:
  // Asked for a disc (index 0..2) that is not in a known drive; true once
  // the disc was found and recorded with SetDiscDrive, false when refused.
  using DiscCallback = std::function<bool(int disc)>;

  CFileManager();
  ~CFileManager();
  CFileManager(const CFileManager&) = delete;
  CFileManager& operator=(const CFileManager&) = delete;

  void Reset();
  void SetDataDir(const char* path);
  void SetDiscDataDir(const char* name);
  // An empty callback leaves the installed one.
  void SetDiscCallback(DiscCallback callback);
  void SetQuality(int quality) { m_quality = quality; }
  void SetLanguage(int language) { m_language = language; }
  int GetQuality() const { return m_quality; }
  int GetLanguage() const { return m_language; }
  const char* GetQualityDir() const;
  const char* GetLanguageDir() const;
  const std::string& GetDataDir() const { return m_dataDir; }

  // Reads the list file; in development mode registers nothing. When it
  // fails, GetListError says why (and on which line).
  bool LoadList(const char* listName, bool devMode);
  const std::string& GetListError() const { return m_listError; }
  // The version line of the list file, when it had one.
  bool GetGameVersion(int& major, int& minor, int& revision) const;
  bool AddBigFile(const char* name, uint8_t disc, bool installed);
  bool AddFile(const char* name, uint8_t location, bool inArchive);
  // Disc number 1..3 is in `drive`; `folder` is where that drive's files
  // are (the folder of the volume carrying the disc's label).
  void SetDiscDrive(uint8_t discNumber, uint8_t drive, const std::filesystem::path& folder);
  uint8_t GetDiscDrive(int disc) const { return m_discDrives[disc]; }
  static std::unique_ptr<CBigFile> OpenBigFile(const std::filesystem::path& path);
  // Empties every handle but `handle` (-1: all); they stay registered.
  void CloseAllExcept(int handle);

  // Handles: `handle` is written even when the open fails.
  int AllocHandle();
  bool Open(int& handle, const char* name, const char* mode);
  void Close(int handle);
  std::shared_ptr<OpenFileEntry> GetFileEntry(int handle) const;
  int Read(int handle, void* buffer, int size);
  // Every byte Read has given since the manager was made, from any thread.
  uint64_t GetBytesRead() const { return m_bytesRead; }
  // A 32-bit length, then that many bytes; the text ends at the first zero
  // byte. False when the stored bytes end before the length says.
  bool ReadString(int handle, std::string& text);
  // Origins 0 from the start, 1 from the current position, 2 from the end
  // (an offset added to the end, as for a loose file, also for an archive entry).
  bool Seek(int handle, int offset, int origin);
  // -1 for a handle the manager does not hold.
  int Tell(int handle);
  // True once a read reached past the end.
  bool IsEof(int handle);
  // 0 for a handle the manager does not hold.
  int GetFileSize(int handle);
  int Write(int handle, const void* buffer, int size);
  bool PutChar(int handle, int character);
  // A stream over the file or entry, or null; deleting it closes it.
  std::unique_ptr<std::istream> OpenStream(const char* name, std::ios_base::openmode mode);
  // The disk path of a loose file (for readers that open files themselves).
  bool GetDiskPath(std::string& path, const char* name);

 private:
  using LooseOpener = std::function<bool(const std::filesystem::path&)>;
  using EntryOpener = std::function<bool(const std::shared_ptr<CBigFile>& archive, const std::string& name)>;

  bool Locate(const std::string& key, const std::string& name, int keepHandle, const LooseOpener& openLoose,
              const EntryOpener& openEntry);
  bool OpenInArchives(int disc, const std::string& name, int keepHandle, const EntryOpener& openEntry);
  bool OpenLoose(const std::filesystem::path& root, const std::string& prefix, const std::string& name,
                 const LooseOpener& openLoose) const;
  std::vector<std::string> LooseCandidates(const std::string& prefix, const std::string& name) const;
  std::vector<std::string> ArchiveNames() const;
  uint8_t ChooseLocation(const std::vector<uint8_t>& locations, bool patchCounts) const;
  bool RequestDisc(int disc, int keepHandle);
  std::filesystem::path DataRoot() const;
  std::shared_ptr<CBigFile> PatchArchive();
  static void CloseEntry(OpenFileEntry& entry);
  bool FailList(size_t line, const char* reason);

  std::string m_dataDir;
  std::string m_discDataDir;
  std::map<std::string, RegisteredFile> m_registeredFiles;
  std::map<std::string, ArchiveSlot> m_discArchives[kDiscCount];
  std::shared_ptr<CBigFile> m_patchArchive;
  // The handle table; its lock is held only to find, add or remove entries.
  std::map<int, std::shared_ptr<OpenFileEntry>> m_openFiles;
  mutable std::mutex m_tableLock;
  uint8_t m_discDrives[kDiscCount] = {kNoDrive, kNoDrive, kNoDrive};
  std::filesystem::path m_discFolders[kDiscCount];
  DiscCallback m_discCallback;
  int m_nextHandle = 1;
  std::atomic<uint64_t> m_bytesRead{0};
  bool m_devMode = false;
  int m_quality = 2;
  int m_language = 0;
  int m_gameVersion[3] = {};
  bool m_hasGameVersion = false;
  std::string m_listError;
};
