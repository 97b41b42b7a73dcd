/*
 * Finds files by name in the data folder, on a disc, in a disc's archives or in the patch archive,
 * and serves them through integer handles or streams. LoadList or the adding calls fill the table
 * of names; language and quality decide which variants are tried. Open and OpenStream share
 * Locate, which picks the location and passes what it finds to one of two callbacks, for loose
 * files or archive entries. Handle calls fetch a shared entry under m_tableLock, then work under
 * that entry's own lock. Dev mode bypasses the table and uses loose files alone.
 */
#include "files/FileManager.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "base/ByteReader.h"
#include "files/BigFileStreamBuf.h"
#include "files/ListFile.h"
#include "platform/system/Paths.h"
#include "platform/system/WholeFile.h"

namespace {

namespace fs = std::filesystem;

const char* const kQualityDirs[] = {"CMN\\", "LOW\\", "MED\\", "HIG\\"};
const char* const kQualityStems[] = {"cmn", "low", "med", "hig"};
const char* const kLanguageDirs[] = {"FR\\", "UK\\", "US\\", "RU\\", "JP\\", "GE\\", "IT\\", "SP\\", "HU\\"};
const char* const kLanguageStems[] = {"loc_FR", "loc_UK", "loc_US", "loc_RU", "loc_JP",
                                      "loc_GE", "loc_IT", "loc_SP", "loc_HU"};
const char* const kDiscDirs[] = {"cd1\\", "cd2\\", "cd3\\"};
const char kLocDir[] = "LOC\\";
const char kCommonDir[] = "CMN\\";
const char kCommonStem[] = "cmn";
const char kPatchName[] = "patch.bf";

// A folder as the engine writes it ("...\") as a path of this system.
fs::path FolderPath(const std::string& dir) {
  std::string path = dir;
  std::replace(path.begin(), path.end(), '\\', '/');
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path.empty() ? fs::path(".") : fs::path(path);
}

std::string WithBackslash(const char* path) {
  std::string dir = path;
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  return dir;
}

// The C runtime's text mode has no meaning here; line ends are the reader's.
std::string BinaryMode(const char* mode) {
  std::string m = mode;
  m.erase(std::remove(m.begin(), m.end(), 't'), m.end());
  return m;
}

bool IsDisc(uint8_t location) { return location < kDiscCount; }

}  // namespace

CFileManager::CFileManager() = default;

CFileManager::~CFileManager() { Reset(); }

// Forgets the discs, registered files, archives and open handles; the data folders, language and
// quality keep their settings.
void CFileManager::Reset() {
  m_discCallback = nullptr;
  std::fill(std::begin(m_discDrives), std::end(m_discDrives), kNoDrive);
  for (fs::path& folder : m_discFolders) folder.clear();
  m_registeredFiles.clear();
  std::map<int, std::shared_ptr<OpenFileEntry>> open;
  {
    std::lock_guard<std::mutex> guard(m_tableLock);
    // The table is emptied under its lock and the entries are closed after it is released, so no
    // entry lock is waited for while m_tableLock is held.
    open.swap(m_openFiles);
    m_nextHandle = 1;
  }
  for (auto& [handle, entry] : open) CloseEntry(*entry);
  for (auto& archives : m_discArchives) archives.clear();
  m_patchArchive.reset();
  m_hasGameVersion = false;
}

void CFileManager::SetDataDir(const char* path) {
  if (path) m_dataDir = WithBackslash(path);
}

void CFileManager::SetDiscDataDir(const char* name) {
  if (name) m_discDataDir = WithBackslash(name);
}

void CFileManager::SetDiscCallback(DiscCallback callback) {
  if (callback) m_discCallback = std::move(callback);
}

const char* CFileManager::GetQualityDir() const {
  return (m_quality >= 0 && m_quality <= 3) ? kQualityDirs[m_quality] : kCommonDir;
}

const char* CFileManager::GetLanguageDir() const {
  return (m_language >= 0 && m_language <= 8) ? kLanguageDirs[m_language] : kLanguageDirs[0];
}

fs::path CFileManager::DataRoot() const { return FolderPath(m_dataDir); }

// The list file ------------------------------------------------------------------

bool CFileManager::LoadList(const char* listName, bool devMode) {
  m_devMode = devMode;
  if (m_devMode) return true;
  // A second list is refused while files are registered; Reset empties the table.
  if (!listName || !m_registeredFiles.empty()) return false;
  m_listError.clear();
  std::string contents;
  // An unreadable candidate returns false, which lets OpenLoose go on to the next variant.
  const bool found = OpenLoose(DataRoot(), "", listName, [&](const fs::path& path) {
    auto bytes = plat::ReadWholeFile(path);
    if (bytes) contents = std::move(*bytes);
    return bytes.has_value();
  });
  if (!found) {
    m_listError = "no list file";
    return false;
  }
  const std::vector<CListFile::Line> lines = CListFile::SplitLines(contents);
  size_t i = 0;
  if (i < lines.size()) {
    if (const auto version = CListFile::ParseVersion(lines[i].text)) {
      std::copy(version->begin(), version->end(), m_gameVersion);
      m_hasGameVersion = true;
      ++i;
    }
  }
  // Archive lines, then file lines. Left-out numbers continue from the
  // line before, across both kinds. A number above a byte is no disc or
  // location and fails the list like any refused line.
  CListFile::Call previous{"", kNoDrive, 0};
  // Both passes share i, so the file pass starts at the line where the archive pass stopped.
  for (const bool archives : {true, false}) {
    const char* const function = archives ? "AddBigFile" : "AddFile";
    // An unterminated line ends the pass without being parsed.
    for (; i < lines.size() && lines[i].terminated; ++i) {
      const auto call = CListFile::ParseCall(lines[i].text, function, previous);
      if (!call) {
        // A line that opens a call but does not parse would silently end the list.
        if (CListFile::OpensCall(lines[i].text, function)) return FailList(i, "malformed line");
        break;
      }
      const bool inByte = call->number >= 0 && call->number <= 255;
      // The cast alone would turn 256 into 0, the first disc; the range test keeps such a number
      // from being registered.
      const uint8_t number = uint8_t(call->number);
      if (!inByte || !(archives ? AddBigFile(call->name.c_str(), number, call->flag != 0)
                                : AddFile(call->name.c_str(), number, call->flag != 0))) {
        return FailList(i, archives ? "refused disc" : "refused location");
      }
      previous = *call;
    }
  }
  return true;
}

bool CFileManager::FailList(size_t line, const char* reason) {
  m_listError = "line " + std::to_string(line + 1) + ": " + reason;
  return false;
}

bool CFileManager::GetGameVersion(int& major, int& minor, int& revision) const {
  if (!m_hasGameVersion) return false;
  major = m_gameVersion[0];
  minor = m_gameVersion[1];
  revision = m_gameVersion[2];
  return true;
}

// Adding a name again resets its slot and drops the cached reader, so the next search opens the
// archive anew. Handles open in the old reader hold their own reference to it.
bool CFileManager::AddBigFile(const char* name, uint8_t disc, bool installed) {
  if (!name || !IsDisc(disc)) return false;
  ArchiveSlot& slot = m_discArchives[disc][name];
  slot.installed = installed ? 1 : 0;
  slot.archive.reset();
  return true;
}

// Only a name's first registration sets inArchive; later ones change just the locations. Discs add
// up, so 0 and then 1 gives {0, 1}, while a patch registration replaces the list.
bool CFileManager::AddFile(const char* name, uint8_t location, bool inArchive) {
  if (!name || !(IsDisc(location) || location == kLocationPatch || location == kLocationLoose)) return false;
  const std::string key = plat::ToUpperAscii(name);
  const auto found = m_registeredFiles.find(key);
  if (found == m_registeredFiles.end()) {
    m_registeredFiles[key] = RegisteredFile{uint8_t(location == kLocationPatch || inArchive ? 1 : 0), {location}};
    return true;
  }
  std::vector<uint8_t>& locations = found->second.locations;
  if (location == kLocationPatch) {
    locations = {kLocationPatch};
  } else if (location == kLocationLoose) {
    // The patch archive outranks a later loose registration.
    if (locations.empty() || locations.front() != kLocationPatch) locations = {kLocationLoose};
  } else {
    locations.push_back(location);
  }
  return true;
}

// discNumber counts from 1, the arrays from 0. A drive holds one disc: when disc 2 enters the
// drive that held disc 1, slot 0 is cleared before slot 1 is filled.
void CFileManager::SetDiscDrive(uint8_t discNumber, uint8_t drive, const fs::path& folder) {
  if (discNumber < 1 || discNumber > kDiscCount) return;
  for (int d = 0; d < kDiscCount; ++d) {
    if (m_discDrives[d] == drive) {
      m_discDrives[d] = kNoDrive;
      m_discFolders[d].clear();
    }
  }
  m_discDrives[discNumber - 1] = drive;
  m_discFolders[discNumber - 1] = folder;
}

std::unique_ptr<CBigFile> CFileManager::OpenBigFile(const fs::path& path) {
  auto reader = std::make_unique<CBigFile>(kBigFileDefaultHandles);
  std::error_code error;
  if (!reader->Init(kBigFileLibraryVersion) || !fs::is_regular_file(path, error) ||
      !reader->OpenArchive(path.c_str(), 0)) {
    return nullptr;
  }
  return reader;
}

// Locations --------------------------------------------------------------------

std::vector<std::string> CFileManager::LooseCandidates(const std::string& prefix, const std::string& name) const {
  const std::string language = std::string(kLocDir) + GetLanguageDir();
  return {prefix + language + GetQualityDir() + name, prefix + language + kCommonDir + name,
          prefix + kCommonDir + GetQualityDir() + name, prefix + kCommonDir + kCommonDir + name};
}

// Follows the order of LooseCandidates: language 1 and quality 2 give loc_UK_med.bf,
// loc_UK_cmn.bf, cmn_med.bf and cmn_cmn.bf.
std::vector<std::string> CFileManager::ArchiveNames() const {
  const int q = (m_quality >= 0 && m_quality <= 3) ? m_quality : 0;
  const std::string language = (m_language >= 0 && m_language <= 8) ? kLanguageStems[m_language] : kLanguageStems[0];
  const std::string quality = kQualityStems[q];
  return {language + "_" + quality + ".bf", language + "_" + kCommonStem + ".bf",
          std::string(kCommonStem) + "_" + quality + ".bf", std::string(kCommonStem) + "_" + kCommonStem + ".bf"};
}

bool CFileManager::OpenLoose(const fs::path& root, const std::string& prefix, const std::string& name,
                             const LooseOpener& openLoose) const {
  for (const std::string& candidate : LooseCandidates(prefix, name)) {
    // A folder opens as a file on Linux and fails only once read.
    const auto path = plat::ResolvePath(root, candidate);
    std::error_code error;
    if (path && !fs::is_directory(*path, error) && openLoose(*path)) return true;
  }
  return false;
}

// The last registration that can be served now wins; failing that, the
// first one (a disc that will be asked for).
uint8_t CFileManager::ChooseLocation(const std::vector<uint8_t>& locations, bool patchCounts) const {
  // With {0, 1} and only disc 0 in a drive, the scan from the back passes 1 and returns 0. With
  // neither present, front() also gives 0, the disc to ask for. The list must not be empty.
  for (auto it = locations.rbegin(); it != locations.rend(); ++it) {
    if (*it == kLocationLoose || (patchCounts && *it == kLocationPatch) ||
        (IsDisc(*it) && m_discDrives[*it] != kNoDrive)) {
      return *it;
    }
  }
  return locations.front();
}

bool CFileManager::RequestDisc(int disc, int keepHandle) {
  if (m_discDrives[disc] != kNoDrive) return true;
  // Every other handle loses its file before the callback asks for the disc. Those handles stay in
  // the table, but reads on them give 0 from then on.
  CloseAllExcept(keepHandle);
  return m_discCallback && m_discCallback(disc);
}

std::shared_ptr<CBigFile> CFileManager::PatchArchive() {
  if (!m_patchArchive) {
    const auto path = plat::ResolvePath(DataRoot(), std::string(kLocDir) + GetLanguageDir() + kPatchName);
    if (path) m_patchArchive = OpenBigFile(*path);
  }
  return m_patchArchive;
}

// Picks one location and commits to it: when the file is not there, no other registered location
// is tried. Outside dev mode a missing disc callback refuses everything, loose files included.
bool CFileManager::Locate(const std::string& key, const std::string& name, int keepHandle,
                          const LooseOpener& openLoose, const EntryOpener& openEntry) {
  if (m_devMode) return OpenLoose(DataRoot(), "", name, openLoose);
  if (!m_discCallback) return false;
  const auto found = m_registeredFiles.find(key);
  if (found == m_registeredFiles.end() || found->second.locations.empty()) return false;
  const RegisteredFile& file = found->second;
  const uint8_t location = ChooseLocation(file.locations, true);
  const std::string upper = plat::ToUpperAscii(name);
  if (location == kLocationPatch) {
    const std::shared_ptr<CBigFile> patch = PatchArchive();
    return patch && openEntry(patch, upper);
  }
  if (!file.inArchive) {
    if (location == kLocationLoose) return OpenLoose(DataRoot(), "", name, openLoose);
    // The request comes first, because the folder of an absent disc is empty until SetDiscDrive
    // fills it.
    if (!RequestDisc(location, keepHandle)) return false;
    return OpenLoose(m_discFolders[location], m_discDataDir, name, openLoose);
  }
  return location != kLocationLoose && OpenInArchives(location, upper, keepHandle, openEntry);
}

bool CFileManager::OpenInArchives(int disc, const std::string& name, int keepHandle, const EntryOpener& openEntry) {
  for (const std::string& archiveName : ArchiveNames()) {
    const auto found = m_discArchives[disc].find(archiveName);
    // An archive name not registered for this disc is skipped and does not end the search.
    if (found == m_discArchives[disc].end()) continue;
    ArchiveSlot& slot = found->second;
    std::optional<fs::path> path;
    // An installed archive is read from the data folder, such as cd1\cmn_cmn.bf for disc 0,
    // without asking for the disc.
    if (slot.installed == 1) {
      path = plat::ResolvePath(DataRoot(), kDiscDirs[disc] + archiveName);
    } else {
      if (!RequestDisc(disc, keepHandle)) return false;
      path = plat::ResolvePath(m_discFolders[disc], m_discDataDir + archiveName);
    }
    // A registered archive that does not open ends the search: the names
    // after it are not tried.
    if (!slot.archive && path) slot.archive = OpenBigFile(*path);
    if (!slot.archive) return false;
    if (openEntry(slot.archive, name)) return true;
  }
  return false;
}

// Handles ------------------------------------------------------------------------

void CFileManager::CloseEntry(OpenFileEntry& entry) {
  std::lock_guard<std::mutex> guard(entry.lock);
  if (entry.file) std::fclose(entry.file);
  if (entry.archive) entry.archive->CloseFile(entry.archiveHandle);
  // Clearing the fields makes a second close do nothing, as when CloseAllExcept is followed by
  // Close, and a thread waiting for this lock finds an empty entry.
  entry.file = nullptr;
  entry.archive.reset();
  entry.archiveHandle = -1;
}

void CFileManager::CloseAllExcept(int handle) {
  std::vector<std::shared_ptr<OpenFileEntry>> others;
  {
    std::lock_guard<std::mutex> guard(m_tableLock);
    for (const auto& [h, entry] : m_openFiles) {
      if (h != handle) others.push_back(entry);
    }
  }
  for (const auto& entry : others) CloseEntry(*entry);
}

int CFileManager::AllocHandle() {
  std::lock_guard<std::mutex> guard(m_tableLock);
  const int handle = m_nextHandle++;
  m_openFiles[handle] = std::make_shared<OpenFileEntry>();
  return handle;
}

// The shared pointer keeps the entry alive even if another thread closes the handle meanwhile.
std::shared_ptr<OpenFileEntry> CFileManager::GetFileEntry(int handle) const {
  std::lock_guard<std::mutex> guard(m_tableLock);
  const auto found = m_openFiles.find(handle);
  return found == m_openFiles.end() ? nullptr : found->second;
}

// The handle is allocated before the search because a disc request has to spare it. After a failed
// search it still names an empty entry, which Close removes.
bool CFileManager::Open(int& handle, const char* name, const char* mode) {
  if (!name || !mode) return false;
  handle = AllocHandle();
  const std::shared_ptr<OpenFileEntry> entry = GetFileEntry(handle);
  if (!entry) return false;
  std::string key = plat::ToUpperAscii(name);
  // Lets data/a.txt find a file registered as data\a.txt.
  std::replace(key.begin(), key.end(), '/', '\\');
  const std::string looseMode = BinaryMode(mode);
  return Locate(
      key, name, handle,
      [&](const fs::path& path) {
        // The file is opened without holding the lock. A null result is stored too, and the next
        // candidate then overwrites it.
        std::FILE* file = std::fopen(path.c_str(), looseMode.c_str());
        std::lock_guard<std::mutex> guard(entry->lock);
        entry->file = file;
        return file != nullptr;
      },
      [&](const std::shared_ptr<CBigFile>& archive, const std::string& upper) {
        int archiveHandle = 0;
        if (!archive->OpenFile(upper.c_str(), &archiveHandle, kBigFileBinary)) return false;
        std::lock_guard<std::mutex> guard(entry->lock);
        entry->archive = archive;
        entry->archiveHandle = archiveHandle;
        return true;
      });
}

// The entry leaves the table first, so no new call can find it; CloseEntry then waits for a call
// already using it.
void CFileManager::Close(int handle) {
  std::shared_ptr<OpenFileEntry> entry;
  {
    std::lock_guard<std::mutex> guard(m_tableLock);
    const auto found = m_openFiles.find(handle);
    if (found == m_openFiles.end()) return;
    entry = std::move(found->second);
    m_openFiles.erase(found);
  }
  CloseEntry(*entry);
}

int CFileManager::Read(int handle, void* buffer, int size) {
  if (size <= 0 || !buffer) return 0;
  const std::shared_ptr<OpenFileEntry> entry = GetFileEntry(handle);
  if (!entry) return 0;
  std::lock_guard<std::mutex> guard(entry->lock);
  int done = 0;
  if (entry->file) {
    done = int(std::fread(buffer, 1, size_t(size), entry->file));
  } else if (entry->archive) {
    entry->archive->ReadFile(entry->archiveHandle, buffer, size, &done);
  }
  // A negative count would wrap to a huge number in the unsigned sum.
  m_bytesRead += uint64_t(std::max(done, 0));
  return done;
}

// Reads a 4-byte little-endian length, then that many bytes. No bytes at all, or a length below 1,
// gives empty text and true; 1 to 3 bytes are a cut length and give false.
bool CFileManager::ReadString(int handle, std::string& text) {
  uint8_t bytes[4] = {};
  const int got = Read(handle, bytes, 4);
  const auto length = int32_t(LoadLe32(bytes));
  text.clear();
  if (got < 4) return got == 0;
  if (length < 1) return true;
  // The string grows as its bytes arrive, so a length from a damaged file
  // costs no more than the file holds.
  constexpr int kChunk = 65536;
  std::string read;
  int left = length;
  while (left > 0) {
    const size_t at = read.size();
    read.resize(at + size_t(std::min(left, kChunk)));
    const int n = Read(handle, read.data() + at, std::min(left, kChunk));
    read.resize(at + size_t(n));
    if (n == 0) break;
    left -= n;
  }
  // The text ends at the first zero byte, though the whole length is consumed: length 5 over ab, a
  // zero and cd gives ab. A shortfall keeps what arrived and returns false.
  text = read.substr(0, read.find('\0'));
  return left == 0;
}

bool CFileManager::Seek(int handle, int offset, int origin) {
  static constexpr int kOrigins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (origin < 0 || origin > 2) return false;
  const std::shared_ptr<OpenFileEntry> entry = GetFileEntry(handle);
  if (!entry) return false;
  std::lock_guard<std::mutex> guard(entry->lock);
  if (entry->file) return std::fseek(entry->file, offset, kOrigins[origin]) == 0;
  // The archive counts an offset from the end backwards; a handle reads the
  // same as a loose file whichever it is.
  const int archiveOffset = origin == 2 ? -offset : offset;
  // An offset of -10 from the end reaches fseek as -10 and the archive as 10.
  return entry->archive && entry->archive->Seek(entry->archiveHandle, archiveOffset, origin) != 0;
}

int CFileManager::Tell(int handle) {
  const std::shared_ptr<OpenFileEntry> entry = GetFileEntry(handle);
  if (!entry) return -1;
  std::lock_guard<std::mutex> guard(entry->lock);
  if (entry->file) return int(std::ftell(entry->file));
  return entry->archive ? entry->archive->Tell(entry->archiveHandle) : -1;
}

bool CFileManager::IsEof(int handle) {
  const std::shared_ptr<OpenFileEntry> entry = GetFileEntry(handle);
  if (!entry) return false;
  std::lock_guard<std::mutex> guard(entry->lock);
  // feof turns true only after a read has tried to pass the end, so a file read exactly to its
  // last byte still answers no.
  if (entry->file) return std::feof(entry->file) != 0;
  return entry->archive && entry->archive->IsEof(entry->archiveHandle) != 0;
}

int CFileManager::GetFileSize(int handle) {
  const std::shared_ptr<OpenFileEntry> entry = GetFileEntry(handle);
  if (!entry) return 0;
  std::lock_guard<std::mutex> guard(entry->lock);
  if (entry->archive) return entry->archive->GetFileSize(entry->archiveHandle);
  if (!entry->file) return 0;
  // The size comes from seeking to the end and back. Seeking also clears the end-of-file mark, so
  // IsEof then answers no until another read passes the end.
  const long here = std::ftell(entry->file);
  std::fseek(entry->file, 0, SEEK_END);
  const long size = std::ftell(entry->file);
  std::fseek(entry->file, here, SEEK_SET);
  return int(size);
}

// Gives -1 for an unknown handle, but 0 for an archive entry, which cannot be written.
int CFileManager::Write(int handle, const void* buffer, int size) {
  const std::shared_ptr<OpenFileEntry> entry = GetFileEntry(handle);
  if (!entry) return -1;
  if (size <= 0 || !buffer) return 0;
  std::lock_guard<std::mutex> guard(entry->lock);
  return entry->file ? int(std::fwrite(buffer, 1, size_t(size), entry->file)) : 0;
}

bool CFileManager::PutChar(int handle, int character) {
  const std::shared_ptr<OpenFileEntry> entry = GetFileEntry(handle);
  if (!entry) return false;
  std::lock_guard<std::mutex> guard(entry->lock);
  return entry->file && std::fputc(character, entry->file) != EOF;
}

// The result of Locate is not needed: stream stays null unless an opener succeeded. There is no
// handle to spare here, so a disc request closes all of them.
std::unique_ptr<std::istream> CFileManager::OpenStream(const char* name, std::ios_base::openmode mode) {
  if (!name) return nullptr;
  std::unique_ptr<std::istream> stream;
  Locate(
      plat::ToUpperAscii(name), name, -1,
      [&](const fs::path& path) {
        auto file = std::make_unique<std::ifstream>(path, mode | std::ios::in);
        if (!file->is_open()) return false;
        stream = std::move(file);
        return true;
      },
      [&](const std::shared_ptr<CBigFile>& archive, const std::string& upper) {
        // The stream shares ownership of the reader, so it can outlast a Reset.
        auto entry = std::make_unique<CBigFileIStream>(archive);
        if (!entry->Open(upper.c_str(), mode)) return false;
        stream = std::move(entry);
        return true;
      });
  return stream;
}

bool CFileManager::GetDiskPath(std::string& path, const char* name) {
  if (!name) return false;
  const auto firstExisting = [&](const fs::path& root, const std::string& prefix) {
    return OpenLoose(root, prefix, name, [&](const fs::path& found) {
      path = found.string();
      return true;
    });
  };
  if (m_devMode) return firstExisting(DataRoot(), "");
  const auto found = m_registeredFiles.find(plat::ToUpperAscii(name));
  if (found == m_registeredFiles.end() || found->second.locations.empty()) return false;
  // A patch entry has no path of its own on disk, so the patch location does not count as
  // available here.
  const uint8_t location = ChooseLocation(found->second.locations, false);
  if (found->second.inArchive) return false;
  if (location == kLocationLoose) return firstExisting(DataRoot(), "");
  if (!IsDisc(location) || m_discDrives[location] == kNoDrive || !m_discCallback) return false;
  // The callback checks that the disc is still there and asks for it when
  // it is not; a refusal fails here rather than asking for ever.
  if (!m_discCallback(location)) return false;
  if (firstExisting(m_discFolders[location], m_discDataDir)) return true;
  // No variant exists on the disc. The path of the most general one, ending in CMN/CMN/ and the
  // name, is returned with true, so success does not mean that the file is there.
  std::string last = LooseCandidates(m_discDataDir, name).back();
  std::replace(last.begin(), last.end(), '\\', '/');
  path = (m_discFolders[location] / last).string();
  return true;
}
