#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

// Archive ("BigFile") directory tree, lookups, error state and version check.
// The reader itself (handles, reads) is CBigFile.

constexpr int kBigFileLibraryVersion = 2070;
constexpr uint32_t kBigFileDirectoryFlag = 1;
constexpr uint32_t kBigFileFileFlag = 2;
constexpr int kBigFileHeaderSize = 32;
constexpr int kBigFileVersionSize = 16;
// The version text of the archives this library writes and expects.
extern const char kBigFileVersionText[kBigFileVersionSize + 1];
extern const char kBigFileLibraryText[];

// Limits of the format that the file's own numbers may not exceed: a name
// fits the platform's path buffer, and nesting is bounded so that loading
// never recurses without end.
constexpr uint32_t kBigFileMaxNameLength = 259;
constexpr int kBigFileMaxDepth = 256;
constexpr int kBigFileDirStackSize = 256;

enum BigFileError : int {
  kBigFileNoText = -5000,
  kBigFileUndefined = -5050,
  kBigFileCannotOpen = -5100,
  kBigFileIoError = -5110,
  kBigFileNoMemory = -5120,
  kBigFileFatal = -5130,
  kBigFileBadParameter = -5360,
  kBigFileStackFull = -5500,
  kBigFileStackEmpty = -5510,
  kBigFileNoMoreEntries = -5520,
  kBigFileInvalid = -5530,
  kBigFileSeekError = -5540,
  kBigFileBadHandle = -5550,
  kBigFileNoLock = -5560,
  kBigFileStreamError = -5570,
  kBigFileTextModeCompressed = -5580,
};

struct BigFileRecord {
  uint32_t size = 0;
  uint32_t compressed = 0;
  uint32_t offset = 0;
};

struct BigFileDirectory;

struct BigFileEntry {
  std::string name;
  uint32_t flags = 0;
  std::unique_ptr<BigFileDirectory> directory;  // a subdirectory (flag bit 0)
  std::unique_ptr<BigFileRecord> record;        // a file

  bool IsDirectory() const { return flags & kBigFileDirectoryFlag; }
};

struct BigFileDirectory {
  std::vector<BigFileEntry> entries;  // sorted by name ignoring case, stable
  BigFileDirectory* parent = nullptr;
};

struct BigFileFindData {
  int nextIndex = 0;
  BigFileDirectory* directory = nullptr;
  const BigFileEntry* entry = nullptr;
  const BigFileRecord* record = nullptr;  // set when the entry has flag bit 1
};

class CBigFileSource;

class CBigFileBase {
 public:
  CBigFileBase();
  virtual ~CBigFileBase();
  CBigFileBase(const CBigFileBase&) = delete;
  CBigFileBase& operator=(const CBigFileBase&) = delete;

  virtual void ReleaseResources();
  virtual void Reset();
  virtual int Init(int version);
  virtual int SetName(const char* path);
  virtual int Close();

  // Tree operations: 1 on success, 0 on failure with the error code set.
  int AddEntry(const char* name, uint32_t flags, const BigFileRecord* record, BigFileDirectory** out);
  // Visits every entry below the current directory, folders before their
  // contents, with its path from there ('\' between folders); stops when
  // `visit` gives false (and then gives false). The current directory and
  // the directory stack are not used.
  using EntryVisitor = std::function<bool(const std::string& path, const BigFileEntry& entry)>;
  bool VisitEntries(const EntryVisitor& visit) const;
  size_t FindInsertIndex(std::string_view name) const;
  const BigFileRecord* FindFile(std::string_view name) const;
  BigFileEntry* FindEntry(std::string_view name, uint32_t kindFlags) const;
  int SetCurrentDir(BigFileDirectory* directory);
  int EnterDir(const char* name);
  int ChangeDir(const char* path);
  int PushDir();
  int PopDir();
  int DropDir();
  static std::vector<std::string> SplitPath(std::string_view path);
  int FindFirst(BigFileFindData* data);
  int FindNext(BigFileFindData* data);
  void FreeTree(BigFileDirectory& directory);
  // Looks a file up by a path relative to the current directory; the
  // current directory is the same afterwards.
  const BigFileRecord* FindFileByPath(const char* path);

  // Error state and texts.
  void SetError(int code, int detail);
  int GetLastError() const { return m_lastError; }
  int GetLastErrorDetail() const { return m_lastErrorDetail; }
  static const char* GetErrorText(int code, int detail);
  const char* GetLastErrorText() const;
  int CheckParameter(intptr_t value);

  int CheckVersionText(const char* text);
  int CheckFileVersion(const char* path);

  const char* GetName() const { return m_name.empty() ? nullptr : m_name.c_str(); }
  bool IsOpen() const { return m_isOpen; }
  const char* GetVersionText() const { return m_versionText; }
  BigFileDirectory& GetRoot() { return m_root; }
  BigFileDirectory* GetCurrentDir() const { return m_currentDir; }
  int GetDirDepth() const { return m_dirDepth; }

 protected:
  // Reads one directory record and its subdirectories; `depth` counts the
  // nesting so that a hostile file cannot recurse without end.
  int ReadDirectory(CBigFileSource& source, BigFileDirectory& directory, int depth = 0);
  int ReadEntries(CBigFileSource& source, uint32_t count, int depth);
  int SortEntries(BigFileDirectory& directory);
  // Adds an entry at the end of the current directory, unsorted.
  BigFileEntry& AppendEntry(const char* name, uint32_t flags, const BigFileRecord* record);
  bool VisitEntries(const BigFileDirectory& directory, const std::string& prefix, const EntryVisitor& visit) const;
  // Called after every file entry added while loading.
  virtual void ReportProgress() {}

  std::string m_name;
  BigFileDirectory m_root;
  BigFileDirectory* m_currentDir = &m_root;
  uint32_t m_fileCount = 0;
  uint32_t m_dirCount = 0;
  uint32_t m_dataBase = 0;
  uint32_t m_treeOffset = 0;
  BigFileDirectory* m_dirStack[kBigFileDirStackSize] = {};
  int m_dirDepth = 0;
  const char* m_versionText = nullptr;
  bool m_isOpen = false;
  // Written by whichever thread fails; only the last code matters.
  std::atomic<int> m_lastError{0};
  std::atomic<int> m_lastErrorDetail{0};
  std::unique_ptr<std::mutex> m_lock;
};
