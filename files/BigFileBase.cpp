/*
 * Keeps an archive's folder tree in memory and answers lookups in it. Loading reads folders
 * recursively, appends entries to the current folder and sorts each folder once it is complete;
 * the binary searches depend on that order. The current folder is shared state: loading, name
 * lookups and folder changes all work relative to it, and a small stack saves and restores it.
 * Failures return 0 or null, and many also record a code and a detail that can be turned into
 * text. The version check looks at the first bytes of an archive.
 */
#include "files/BigFileBase.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "files/BigFileSource.h"
#include "files/LibraryError.h"
#include "platform/system/MessageBox.h"
#include "platform/system/Paths.h"

// Fills exactly 16 characters plus the terminator: the format version stands at indexes 9 to 14
// and the 0x1A byte at index 15, where CheckVersionText looks for it.
const char kBigFileVersionText[kBigFileVersionSize + 1] = "VeskBF - 2.02.0\x1A";
const char kBigFileLibraryText[] = "Vesk BigFile Library Version 2.07.0";

namespace {

// The part of the version text that names the format's version.
constexpr int kFormatVersionAt = 9;
// Six characters from index 9 cover "2.02.0" and stop just before the closing 0x1A.
constexpr int kFormatVersionLength = 6;

void ShowWarning(const char* text, const char* caption) {
  plat::ShowMessageBox(text, caption, plat::MessageButtons::Ok);
}

}  // namespace

// The qualified call spells out that no override in a derived class runs here, since that part of
// the object is not constructed yet.
CBigFileBase::CBigFileBase() { CBigFileBase::Reset(); }

// As in the constructor, only this class's version runs: a derived part is already gone, so a
// derived class must release its own resources in its own destructor.
CBigFileBase::~CBigFileBase() { CBigFileBase::ReleaseResources(); }

void CBigFileBase::ReleaseResources() { m_lock.reset(); }

void CBigFileBase::Reset() {
  m_name.clear();
  m_fileCount = 0;
  m_dirCount = 0;
  m_dataBase = 0;
  m_treeOffset = 0;
  // The current folder and the saved stack entries may point into the tree being freed, so the
  // depth and m_currentDir are reset below along with it.
  FreeTree(m_root);
  m_versionText = nullptr;
  m_isOpen = false;
  m_lastError = 0;
  m_lastErrorDetail = 0;
  m_dirDepth = 0;
  m_currentDir = &m_root;
}

int CBigFileBase::Init(int version) {
  // A version mismatch only shows a warning; initialisation goes on and still returns 1.
  if (version != kBigFileLibraryVersion) {
    ShowWarning(LibraryVersionWarning("VESKBF.H", kBigFileLibraryVersion, version).c_str(), "WARNING...");
  }
  m_versionText = kBigFileLibraryText;
  m_lock = std::make_unique<std::mutex>();
  return 1;
}

int CBigFileBase::SetName(const char* path) {
  if (!CheckParameter(path != nullptr)) return 0;
  // Reset must come first, because it clears the name and the open flag set below.
  Reset();
  m_name = path;
  m_isOpen = true;
  return 1;
}

// Unlike Reset, this leaves the last error in place, so it can still be queried after closing.
int CBigFileBase::Close() {
  FreeTree(m_root);
  m_currentDir = &m_root;
  m_dirDepth = 0;
  m_name.clear();
  m_isOpen = false;
  return 1;
}

// Clearing the vector destroys the entries, and each entry owns its subfolder through a
// unique_ptr, so the whole subtree goes with it. Pointers to folders, entries or records below
// this folder are invalid afterwards.
void CBigFileBase::FreeTree(BigFileDirectory& directory) { directory.entries.clear(); }

// Loading ------------------------------------------------------------------

int CBigFileBase::ReadDirectory(CBigFileSource& source, BigFileDirectory& directory, int depth) {
  uint32_t count = 0;
  // The root is read at depth 0, so a folder nested 256 levels below it is still accepted and one
  // at 257 is refused. `directory` must already be the current folder, because ReadEntries appends
  // to m_currentDir.
  if (depth > kBigFileMaxDepth || !source.ReadU32(count)) {
    SetError(kBigFileIoError, 1);
    return 0;
  }
  // Entries are appended as read and sorted once at the end: inserting each
  // in order would move the whole array every time (quadratic in the count).
  const int read = ReadEntries(source, count, depth);
  const int sorted = SortEntries(directory);
  if (!read || !sorted) return 0;
  // Going back to the parent lets the caller's loop append the next sibling to the right folder.
  // The root has no parent and stays current.
  if (directory.parent) m_currentDir = directory.parent;
  return 1;
}

// Each entry is read as name length, name bytes and flags. A folder is then followed by its own
// count and entries, a file by size, compressed and offset.
int CBigFileBase::ReadEntries(CBigFileSource& source, uint32_t count, int depth) {
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t length = 0;
    // The length is checked before it is used, since the name goes into a fixed buffer. That
    // buffer is zeroed and one byte longer than the limit, so even a name of 259 bytes ends in a
    // terminator.
    if (!source.ReadU32(length) || length > kBigFileMaxNameLength) {
      SetError(kBigFileIoError, 2);
      return 0;
    }
    char name[kBigFileMaxNameLength + 1] = {};
    // A zero byte would cut the name short, down to nothing at all: an entry
    // no path can name, which an extractor would write as its own folder.
    if (length == 0 || !source.Read(name, length) || std::memchr(name, 0, length)) {
      SetError(kBigFileIoError, 3);
      return 0;
    }
    uint32_t flags = 0;
    if (!source.ReadU32(flags)) {
      SetError(kBigFileIoError, 4);
      return 0;
    }
    if (flags & kBigFileDirectoryFlag) {
      // The child folder is allocated on its own, so this pointer stays valid when the parent's
      // vector grows or is sorted later.
      BigFileDirectory* child = AppendEntry(name, flags, nullptr).directory.get();
      if (!SetCurrentDir(child) || !ReadDirectory(source, *child, depth + 1)) return 0;
      continue;
    }
    BigFileRecord record;
    // The order of these reads is the order of the fields in the file; && stops at the first one
    // that fails.
    const bool read = source.ReadU32(record.size) && source.ReadU32(record.compressed) && source.ReadU32(record.offset);
    // Stored bytes must lie inside the file; a compressed entry needs at
    // least its stream header there (its coded length is not recorded).
    const uint64_t start = uint64_t(m_dataBase) + record.offset;
    const uint64_t stored = record.compressed ? 4 : record.size;
    // The sum is formed in 64 bits so that large 32-bit values cannot wrap. With a data base of
    // 100, offset 50 and size 30, a stored file ends at 180 and is refused if the archive has 170
    // bytes; a compressed one needs only 154 and passes. The INT32_MAX limit keeps sizes within a
    // signed 32-bit int.
    if (!read || record.size > uint32_t(INT32_MAX) || start + stored > uint64_t(source.FileSize())) {
      SetError(kBigFileIoError, 5);
      return 0;
    }
    AppendEntry(name, flags, &record);
    ReportProgress();
  }
  return 1;
}

// Two entries of one kind and one name could never both be found: the load
// fails as an insertion of the second would have (a second folder leaves no
// folder to enter, a second file is refused).
int CBigFileBase::SortEntries(BigFileDirectory& directory) {
  auto& entries = directory.entries;
  // A stable sort keeps entries whose names differ only in case in the order they had in the file.
  std::stable_sort(entries.begin(), entries.end(), [](const BigFileEntry& a, const BigFileEntry& b) {
    return plat::CompareNoCase(a.name, b.name) < 0;
  });
  // Each pass handles one run of equal names. A folder "data" and a file "DATA" form a run of two
  // with one of each kind and are accepted; two files of that name are not.
  for (size_t run = 0; run < entries.size();) {
    size_t end = run + 1;
    int folders = entries[run].IsDirectory() ? 1 : 0;
    for (; end < entries.size() && plat::CompareNoCase(entries[run].name, entries[end].name) == 0; ++end) {
      folders += entries[end].IsDirectory() ? 1 : 0;
    }
    const size_t files = end - run - size_t(folders);
    // CheckParameter(0) records the bad-parameter error and returns 0.
    if (folders > 1) return CheckParameter(0);
    if (files > 1) {
      SetError(kBigFileIoError, 5);
      return 0;
    }
    run = end;
  }
  return 1;
}

int CBigFileBase::AddEntry(const char* name, uint32_t flags, const BigFileRecord* record, BigFileDirectory** out) {
  if (!CheckParameter(name != nullptr)) return 0;
  if (out) *out = nullptr;
  const bool isDirectory = flags & kBigFileDirectoryFlag;
  // Two entries of one kind and one name could never both be found.
  if (FindEntry(name, isDirectory ? kBigFileDirectoryFlag : 0)) {
    if (isDirectory) return 1;  // the caller's SetCurrentDir(null) fails the load
    SetError(kBigFileIoError, 5);
    return 0;
  }
  // The index is found before appending, while the vector is still fully sorted as the binary
  // search requires.
  const size_t at = FindInsertIndex(name);
  auto& entries = m_currentDir->entries;
  BigFileDirectory* child = AppendEntry(name, flags, record).directory.get();
  // Moves the appended entry into its sorted place. With a, c, e and a new b, `at` is 1: appending
  // gives a, c, e, b and the rotation a, b, c, e. `child` stays valid because only its owning
  // pointer moves.
  std::rotate(entries.begin() + std::ptrdiff_t(at), entries.end() - 1, entries.end());
  if (out) *out = child;
  return 1;
}

// The returned reference lasts only until the folder's vector changes again, so take what is
// needed from it at once. A file given without a record gets a zeroed one.
BigFileEntry& CBigFileBase::AppendEntry(const char* name, uint32_t flags, const BigFileRecord* record) {
  BigFileEntry& entry = m_currentDir->entries.emplace_back();
  entry.name = name;
  entry.flags = flags;
  if (entry.IsDirectory()) {
    entry.directory = std::make_unique<BigFileDirectory>();
    entry.directory->parent = m_currentDir;
  } else {
    entry.record = std::make_unique<BigFileRecord>(record ? *record : BigFileRecord{});
  }
  ++(entry.IsDirectory() ? m_dirCount : m_fileCount);
  return entry;
}

// Lookups ------------------------------------------------------------------

size_t CBigFileBase::FindInsertIndex(std::string_view name) const {
  const auto& entries = m_currentDir->entries;
  // upper_bound lands after all entries of an equal name, so a new entry follows its run, as it
  // would after the stable sort. For A, b, B, c and the name "b" the result is 3.
  const auto it = std::upper_bound(entries.begin(), entries.end(), name, [](std::string_view n, const BigFileEntry& e) {
    return plat::CompareNoCase(n, e.name) < 0;
  });
  return size_t(it - entries.begin());
}

// Entries of one name (ignoring case) form a run; the kind asked for may be
// anywhere in it, so the whole run is searched. A kind of 0 matches an entry
// of the same kind as a file (flag bit 0 clear).
BigFileEntry* CBigFileBase::FindEntry(std::string_view name, uint32_t kindFlags) const {
  auto& entries = m_currentDir->entries;
  // Finds the start of the run; this relies on the folder being sorted with the same comparison.
  auto it = std::lower_bound(entries.begin(), entries.end(), name, [](const BigFileEntry& e, std::string_view n) {
    return plat::CompareNoCase(e.name, n) < 0;
  });
  for (; it != entries.end() && plat::CompareNoCase(it->name, name) == 0; ++it) {
    const bool match = kindFlags == 0 ? !it->IsDirectory() : (it->flags & kindFlags) == kindFlags;
    if (match) return &*it;
  }
  return nullptr;
}

// Requires the file flag itself, so an entry with neither kind flag is not found here. The record
// belongs to the tree and lives as long as its entry.
const BigFileRecord* CBigFileBase::FindFile(std::string_view name) const {
  const BigFileEntry* entry = FindEntry(name, kBigFileFileFlag);
  return entry ? entry->record.get() : nullptr;
}

int CBigFileBase::SetCurrentDir(BigFileDirectory* directory) {
  if (!CheckParameter(directory != nullptr)) return 0;
  m_currentDir = directory;
  return 1;
}

int CBigFileBase::EnterDir(const char* name) {
  if (!CheckParameter(name != nullptr)) return 0;
  BigFileEntry* entry = FindEntry(name, kBigFileDirectoryFlag);
  if (!entry || !entry->directory) return 0;
  m_currentDir = entry->directory.get();
  return 1;
}

int CBigFileBase::ChangeDir(const char* path) {
  if (!CheckParameter(path != nullptr)) return 0;
  // Saves the starting folder: a part that cannot be entered pops back to it, while success drops
  // the saved copy and stays in the new folder. This takes one free stack slot.
  if (!PushDir()) return 0;
  const std::vector<std::string> parts = SplitPath(path);
  size_t first = 0;
  // A leading separator gives an empty first part, which means the path starts at the root: "\a\b"
  // splits into "", "a" and "b". An empty path has no parts and leaves the folder as it is.
  if (!parts.empty() && parts[0].empty()) {
    m_currentDir = &m_root;
    first = 1;
  }
  for (size_t i = first; i < parts.size(); ++i) {
    if (!EnterDir(parts[i].c_str())) {
      PopDir();
      return 0;
    }
  }
  return DropDir();
}

int CBigFileBase::PushDir() {
  if (m_dirDepth >= kBigFileDirStackSize) {
    SetError(kBigFileStackFull, 0);
    return 0;
  }
  m_dirStack[m_dirDepth++] = m_currentDir;
  return 1;
}

// Returns to the saved folder, whereas DropDir forgets it and keeps the current one.
int CBigFileBase::PopDir() {
  if (m_dirDepth == 0) {
    SetError(kBigFileStackEmpty, 0);
    return 0;
  }
  m_currentDir = m_dirStack[--m_dirDepth];
  return 1;
}

int CBigFileBase::DropDir() {
  if (m_dirDepth == 0) {
    SetError(kBigFileStackEmpty, 0);
    return 0;
  }
  --m_dirDepth;
  return 1;
}

// Both slash kinds separate. "a/b/" gives "a" and "b", since a trailing empty part is left out,
// but "a//b" keeps the empty part in the middle.
std::vector<std::string> CBigFileBase::SplitPath(std::string_view path) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : path) {
    if (c == '/' || c == '\\') {
      parts.push_back(std::move(part));
      // A moved-from string has unspecified contents, so it is cleared before being filled again.
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

int CBigFileBase::FindFirst(BigFileFindData* data) {
  if (!CheckParameter(data != nullptr)) return 0;
  // The folder is stored in `data`, so changing the current folder later does not disturb the
  // listing.
  data->directory = m_currentDir;
  data->nextIndex = 0;
  return FindNext(data);
}

int CBigFileBase::FindNext(BigFileFindData* data) {
  if (!CheckParameter(data != nullptr && data->directory != nullptr)) return 0;
  const auto& entries = data->directory->entries;
  // The end of the listing is reported as an error code, also by FindFirst on an empty folder.
  if (data->nextIndex < 0 || size_t(data->nextIndex) >= entries.size()) {
    SetError(kBigFileNoMoreEntries, 0);
    return 0;
  }
  const BigFileEntry& entry = entries[size_t(data->nextIndex++)];
  // Points into the folder's vector, so adding entries to that folder or freeing it invalidates
  // the pointer.
  data->entry = &entry;
  data->record = (entry.flags & kBigFileFileFlag) ? entry.record.get() : nullptr;
  return 1;
}

bool CBigFileBase::VisitEntries(const EntryVisitor& visit) const {
  return VisitEntries(*m_currentDir, "", visit);
}

// Recursion follows the tree, whose depth the load bounds; the directory
// stack is left alone, so that the visitor may look entries up at any depth.
bool CBigFileBase::VisitEntries(const BigFileDirectory& directory, const std::string& prefix,
                                const EntryVisitor& visit) const {
  for (const BigFileEntry& entry : directory.entries) {
    const std::string path = prefix + entry.name;
    // The visitor must not add entries to a folder being walked: that may reallocate the vector
    // under this loop.
    if (!visit(path, entry)) return false;
    if (entry.IsDirectory() && !VisitEntries(*entry.directory, path + "\\", visit)) return false;
  }
  return true;
}

const BigFileRecord* CBigFileBase::FindFileByPath(const char* path) {
  // A drive names no folder of the archive and is ignored.
  const plat::SplitPathParts parts = plat::SplitPath(path);
  if (!PushDir()) return nullptr;
  const BigFileRecord* record = nullptr;
  // ChangeDir pushes once more on its own, so a path with a folder part needs two free stack slots
  // in all. Name and extension are joined again because entries store them as one name.
  if (parts.dir.empty() || ChangeDir(parts.dir.c_str())) record = FindFile(parts.name + parts.ext);
  // Runs whether or not the lookup succeeded, which brings the starting folder back in both cases.
  PopDir();
  return record;
}

// Errors and version ---------------------------------------------------------

void CBigFileBase::SetError(int code, int detail) {
  m_lastError = code;
  m_lastErrorDetail = detail;
}

const char* CBigFileBase::GetErrorText(int code, int detail) {
  // Callers all receive this one buffer, so a text must be copied if it is to outlast the next
  // call.
  static char text[512];
  const char* message;
  switch (code) {
    // Leaves the buffer untouched: the text of the previous call, or an empty one if there was
    // none.
    case kBigFileNoText: return text;
    case kBigFileUndefined: message = "%sUndefined error (%x)."; break;
    case kBigFileCannotOpen: message = "%sFile cannot be opened.(%x)."; break;
    case kBigFileIoError: message = "%sFile i/o error (%x)."; break;
    case kBigFileNoMemory: message = "%sMemory allocation error (%x)."; break;
    case kBigFileFatal: message = "%sFatal error (%x)."; break;
    case kBigFileBadParameter: message = "%sBad parameter (%x)."; break;
    case kBigFileStackFull: message = "%sDirectory stack is full (%x)."; break;
    case kBigFileStackEmpty: message = "%sDirectory stack is empty (%x)."; break;
    case kBigFileNoMoreEntries: message = "%sNo more entries in directory (%x)."; break;
    case kBigFileInvalid: message = "%sSpecified big file error is invalid (%x)."; break;
    case kBigFileSeekError: message = "%sSeek file error (%x)."; break;
    case kBigFileBadHandle: message = "%sbad big file handle (%x)."; break;
    case kBigFileNoLock: message = "%scannot initialize critical section handle (%x)."; break;
    case kBigFileStreamError: message = "%sCompressed data cannot be read (%x)."; break;
    case kBigFileTextModeCompressed: message = "%sCompressed entry cannot be opened in text mode (%x)."; break;
    default: message = "%sUndefined error."; break;
  }
  FormatLibraryError(text, sizeof text, "BigFile", code, message, detail);
  return text;
}

const char* CBigFileBase::GetLastErrorText() const { return GetErrorText(m_lastError, m_lastErrorDetail); }

// Fails only on zero, so callers pass either a value or a condition such as `path != nullptr`.
int CBigFileBase::CheckParameter(intptr_t value) {
  if (value) return 1;
  SetError(kBigFileBadParameter, 1);
  return 0;
}

// `text` needs 16 readable characters but no terminator. A wrong signature or a missing 0x1A
// fails; a different format version, such as "2.01.0" against "2.02.0", only warns and still
// returns 1.
int CBigFileBase::CheckVersionText(const char* text) {
  if (!CheckParameter(text != nullptr)) return 0;
  if (!plat::EqualsNoCase(std::string_view(text, 6), "VeskBF") || static_cast<unsigned char>(text[15]) != 0x1A) {
    SetError(kBigFileInvalid, 0);
    return 0;
  }
  if (!plat::EqualsNoCase(std::string_view(text + kFormatVersionAt, kFormatVersionLength),
                          std::string_view(kBigFileVersionText + kFormatVersionAt, kFormatVersionLength))) {
    // The extra zero byte terminates the copy, as the bytes of the header do not end in one.
    char theirs[kBigFileVersionSize + 1] = {};
    std::memcpy(theirs, text, kBigFileVersionSize);
    char message[160];
    std::snprintf(message, sizeof message, "Current version : \n%15s\nBigfile version : \n%15s", kBigFileVersionText,
                  theirs);
    ShowWarning(message, "BIGFILE FILE VERSION WARNING...");
  }
  return 1;
}

// Opens the file separately from any archive already open in this object. A file shorter than the
// 32-byte header fails with an i/o error.
int CBigFileBase::CheckFileVersion(const char* path) {
  if (!CheckParameter(path != nullptr)) return 0;
  std::FILE* file = std::fopen(path, "rb");
  if (!file) {
    SetError(kBigFileCannotOpen, 0);
    return 0;
  }
  char header[kBigFileHeaderSize];
  const bool read = std::fread(header, 1, sizeof header, file) == sizeof header;
  std::fclose(file);
  if (!read) {
    SetError(kBigFileIoError, 0);
    return 0;
  }
  return CheckVersionText(header);
}
