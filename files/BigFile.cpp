/*
 * Serves reads from one archive, or from loose files on disk, through small integer handles. Init
 * sizes the slot table, OpenArchive reads the header and directory, and OpenFile then fills a slot
 * with either a loose FILE or an archive entry. The other calls look the handle up under the
 * shared lock and branch on which kind it holds. Entries share one descriptor but keep their own
 * positions, and compressed ones read through their own decoding stream.
 */
#include "files/BigFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>

#include "files/BigFileSource.h"
#include "files/LzssFileStream.h"
#include "platform/system/Paths.h"

CBigFile::CBigFile(int handleCount) : m_handleCount(handleCount), m_startTime(std::chrono::steady_clock::now()) {}

// Close runs before the log is closed because CloseFile still writes trace lines.
CBigFile::~CBigFile() {
  if (m_isOpen) Close();
  SetLogFile(nullptr);
  CBigFile::ReleaseResources();
}

void CBigFile::ReleaseResources() {
  // Loose files opened while no archive was open outlive Close.
  for (Slot& slot : m_slots) {
    if (slot.loose) std::fclose(slot.loose);
  }
  // Destroying the slots frees the remaining entries and their streams; the loose files are raw
  // pointers and had to be closed by hand above.
  m_slots.clear();
  CBigFileBase::ReleaseResources();
}

int CBigFile::Init(int version) {
  if (!CBigFileBase::Init(version)) return 0;
  m_slots.clear();
  // Slot 0 exists but is never handed out, so 256 slots give handles 1 to 255. A negative count
  // gives an empty table and no handles.
  m_slots.resize(size_t(std::max(m_handleCount, 0)));
  return 1;
}

int CBigFile::Close() {
  if (m_isOpen) {
    // CloseFile takes the lock itself, so it must not be held here. Entries go before the
    // descriptor their streams were opened on.
    for (int h = 1; h < int(m_slots.size()); ++h) {
      if (!m_slots[size_t(h)].IsFree()) CloseFile(h);
    }
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    CBigFileBase::Close();
  }
  return 1;
}

int CBigFile::OpenArchive(const char* path, int /*flags*/) {
  if (!CheckParameter(path != nullptr)) return 0;
  if (m_isOpen) {
    // Opening the archive that is already open succeeds without reading it again; the name
    // comparison ignores case.
    if (plat::CompareNoCase(m_name, path) == 0) return 1;
    Close();
  }
  if (!SetName(path)) return 0;
  m_archiveEnabled = 1;
  m_diskFirst = 0;
  m_fd = ::open(path, O_RDONLY | O_CLOEXEC);
  struct stat info {};
  // A folder can also be opened read-only, so the file type is checked as well.
  if (m_fd < 0 || fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_isOpen = false;
    m_name.clear();
    SetError(kBigFileCannotOpen, 0);
    return 0;
  }
  CBigFileSource source(m_fd, info.st_size);
  if (!ReadHeader(source)) return 0;
  source.SeekTo(m_treeOffset);
  m_progressCount = 0;
  // The callback gets -1 before the directory is read and -2 after it loads; ReportProgress sends
  // percentages in between.
  if (m_progressCallback) m_progressCallback(-1);
  const int loaded = ReadDirectory(source, m_root);
  // A failed load keeps what it read (the caller closes); lookups start
  // from the root whatever happened.
  m_currentDir = &m_root;
  m_dirDepth = 0;
  if (!loaded) return 0;
  if (m_progressCallback) m_progressCallback(-2);
  return 1;
}

int CBigFile::ReadHeader(CBigFileSource& source) {
  char version[kBigFileVersionSize];
  source.SeekTo(0);
  uint32_t dirCount = 0;
  uint32_t fileCount = 0;
  // The fields are read in their stored order, and the chain stops at the first failure.
  const bool ok = source.Read(version, sizeof version) && CheckVersionText(version) && source.ReadU32(dirCount) &&
                  source.ReadU32(fileCount) && source.ReadU32(m_treeOffset) && source.ReadU32(m_dataBase);
  if (!ok) {
    SetError(kBigFileIoError, 1);
    return 0;
  }
  m_dirCount = dirCount;
  m_fileCount = fileCount;
  // Kept separately as the total that ReportProgress divides by.
  m_headerFileCount = fileCount;
  return 1;
}

// Handles --------------------------------------------------------------------

int CBigFile::FindFreeHandle() const {
  for (int h = 1; h < int(m_slots.size()); ++h) {
    if (m_slots[size_t(h)].IsFree()) return h;
  }
  return -1;
}

// Null for a handle out of range, a free slot or a loose file. The pointer is good only while the
// lock is held, as CloseFile may destroy the entry.
BigFileHandle* CBigFile::Entry(int handle) const {
  if (handle <= 0 || handle >= int(m_slots.size())) return nullptr;
  return m_slots[size_t(handle)].entry.get();
}

std::FILE* CBigFile::Loose(int handle) const {
  if (handle <= 0 || handle >= int(m_slots.size())) return nullptr;
  return m_slots[size_t(handle)].loose;
}

int CBigFile::OpenFile(const char* path, int* handle, int mode) {
  if (!CheckParameter(path != nullptr)) return 0;
  if (!handle) {
    SetError(kBigFileBadParameter, 2);
    return 0;
  }
  if (!m_lock) {
    SetError(kBigFileNoLock, 0);
    return 0;
  }
  if (!m_archiveEnabled) return OpenLoose(path, handle, mode);
  if (m_diskFirst) {
    // OpenLoose overwrites the last error when it fails, so the earlier one is put back before the
    // archive is tried.
    const int error = m_lastError;
    const int detail = m_lastErrorDetail;
    if (OpenLoose(path, handle, mode)) return 1;
    SetError(error, detail);  // a missing loose file is no error here
  }
  return OpenEntry(path, handle, mode);
}

int CBigFile::OpenLoose(const char* path, int* handle, int mode) {
  std::FILE* file = std::fopen(path, mode == kBigFileBinary ? "rb" : "r");
  struct stat info {};
  if (file && (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode))) {  // a folder opens, then fails to read
    std::fclose(file);
    file = nullptr;
  }
  if (!file) {
    SetError(kBigFileCannotOpen, 0);
    return 0;
  }
  // The disk work above needs no lock; only finding and claiming the slot must be one step, or two
  // threads could take the same handle.
  std::lock_guard<std::mutex> guard(*m_lock);
  const int h = FindFreeHandle();
  if (h < 0) {
    std::fclose(file);
    return 0;
  }
  m_slots[size_t(h)].loose = file;
  *handle = h;
  return 1;
}

int CBigFile::OpenEntry(const char* path, int* handle, int mode) {
  {
    std::lock_guard<std::mutex> guard(*m_lock);
    *handle = 0;
    const BigFileRecord* record = FindFileByPath(path);
    const int h = record ? FindFreeHandle() : -1;
    if (h < 0) return 0;
    auto entry = std::make_unique<BigFileHandle>();
    entry->record = record;
    // pos counts from the start of the archive file but end counts from the data base. With data
    // base 1000, offset 200 and size 50, pos starts at 1200 and end is 250, which ReadFile turns
    // into a limit of 1250.
    entry->pos = int64_t(m_dataBase) + record->offset;
    entry->end = int64_t(record->offset) + record->size;
    entry->mode = mode;
    if (record->compressed) {
      if (mode != kBigFileBinary) {
        SetError(kBigFileTextModeCompressed, 0);
        return 0;
      }
      // For a compressed entry pos advances by decoded bytes, so the record's size is compared
      // with decoded length, not with the space used in the archive.
      entry->dataStart = entry->pos;
      entry->stream = std::make_unique<CLzssFileStream>();
      if (!entry->stream->OpenRead(m_fd, entry->dataStart)) {
        SetError(kBigFileStreamError, 0);
        return 0;
      }
    }
    m_slots[size_t(h)].entry = std::move(entry);
    *handle = h;
  }
  Trace("Opening file [%s] in mode %d handle %d\n", path, mode, *handle);
  return 1;
}

int CBigFile::ReadFile(int handle, void* buffer, int count, int* done) {
  if (!CheckParameter(buffer != nullptr)) return 0;
  if (!done) {
    SetError(kBigFileBadParameter, 2);
    return 0;
  }
  *done = 0;
  count = std::max(count, 0);
  if (!m_lock) return 0;
  std::unique_lock<std::mutex> guard(*m_lock);
  if (std::FILE* file = Loose(handle)) {
    // Loose reads run without the lock, so a slow disk read does not hold up other handles.
    guard.unlock();
    *done = int(std::fread(buffer, 1, size_t(count), file));
    if (std::ferror(file)) {
      SetError(kBigFileIoError, 1);
      return 0;
    }
    return 1;
  }
  BigFileHandle* entry = Entry(handle);
  if (!entry) {
    SetError(kBigFileBadHandle, 0);
    return 0;
  }
  guard.unlock();
  Trace("Reading %d bytes of file %d", count, handle);
  guard.lock();
  // Another thread may have closed the handle while the lock was released for the trace, so the
  // old pointer cannot be reused.
  entry = Entry(handle);
  if (!entry) return 0;
  // A read past the entry's end is cut there and marks the end.
  const int64_t limit = int64_t(m_dataBase) + entry->end;
  // With pos 1240 and limit 1250, asking for 20 bytes sets eof and reads 10. Asking for exactly 10
  // leaves eof at 0 until a later read goes past the end.
  if (entry->pos + count > limit) {
    entry->eof = 1;
    count = int(std::max<int64_t>(0, limit - entry->pos));
  }
  return entry->stream ? ReadCompressed(*entry, buffer, count, done) : ReadStored(*entry, buffer, count, done);
}

int CBigFile::ReadStored(BigFileHandle& entry, void* buffer, int count, int* done) {
  auto* out = static_cast<uint8_t*>(buffer);
  int got = 0;
  while (got < count) {
    // pread takes an explicit offset and leaves the descriptor's own position alone, which lets
    // entries share it. Short reads continue the loop and interrupted ones are retried.
    const ssize_t n = pread(m_fd, out + got, size_t(count - got), entry.pos + got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += int(n);
  }
  // A failed read still advances by the bytes delivered, so pos matches what the caller received.
  entry.pos += got;
  *done = got;
  if (got < count) {  // the archive is shorter than its directory says, or unreadable
    SetError(kBigFileIoError, 0);
    return 0;
  }
  return 1;
}

int CBigFile::ReadCompressed(BigFileHandle& entry, void* buffer, int count, int* done) {
  int delivered = 0;
  // A zero count, as at the end of the entry, skips the decoder and succeeds.
  const int ok = count == 0 || entry.stream->Read(static_cast<uint8_t*>(buffer), count, &delivered);
  entry.pos += delivered;
  *done = delivered;
  if (!ok) {  // coded data missing or unreadable: what was decoded is delivered
    SetError(kBigFileStreamError, 0);
    return 0;
  }
  return 1;
}

int CBigFile::SeekLoose(std::FILE* file, int offset, int origin) {
  static const int kOrigins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (origin < 0 || origin > 2) return 0;
  return std::fseek(file, offset, kOrigins[origin]) == 0 ? 1 : 0;
}

int CBigFile::Seek(int handle, int offset, int origin) {
  if (!m_lock) return 0;
  std::unique_lock<std::mutex> guard(*m_lock);
  if (std::FILE* file = Loose(handle)) {
    guard.unlock();
    return SeekLoose(file, offset, origin);
  }
  BigFileHandle* entry = Entry(handle);
  if (!entry) {
    SetError(kBigFileBadHandle, 0);
    return 0;
  }
  const int64_t start = int64_t(m_dataBase) + entry->record->offset;
  const int64_t size = entry->record->size;
  int64_t target;
  switch (origin) {
    case 0: target = start + offset; break;
    case 1: target = entry->pos + offset; break;
    // With size 50, offset 10 lands on byte 40.
    case 2: target = start + size - offset; break;  // counts backwards from the end
    default: target = start; break;
  }
  // The end itself is a valid target. A target outside the entry fails and leaves position and eof
  // as they were.
  if (target < start || target > start + size) return 0;
  if (entry->stream) {
    const int reached = entry->stream->Seek(int(target - entry->dataStart), 0);
    if (reached < 0) {
      SetError(kBigFileStreamError, 0);
      return 0;
    }
    if (reached != target - entry->dataStart) {  // the coded data ends before the target
      // pos follows where the decoder stopped, so the next read continues from the same place in
      // both.
      entry->pos = entry->dataStart + reached;
      SetError(kBigFileStreamError, 0);
      return 0;
    }
  }
  entry->pos = target;
  entry->eof = 0;
  return 1;
}

int CBigFile::Tell(int handle) {
  if (!m_lock) return -1;
  std::unique_lock<std::mutex> guard(*m_lock);
  if (std::FILE* file = Loose(handle)) {
    guard.unlock();
    return int(std::ftell(file));
  }
  const BigFileHandle* entry = Entry(handle);
  if (!entry) {
    SetError(kBigFileBadHandle, 0);
    return -1;
  }
  // Removes the data base and the record offset: 1240 - 200 - 1000 gives 40.
  return int(entry->pos - entry->record->offset - m_dataBase);
}

int CBigFile::GetFileSize(int handle) {
  if (!m_lock) return 0;
  std::unique_lock<std::mutex> guard(*m_lock);
  if (std::FILE* file = Loose(handle)) {
    // fstat gives the size without moving the stream's read position.
    struct stat info {};
    return fstat(fileno(file), &info) == 0 ? int(info.st_size) : 0;
  }
  const BigFileHandle* entry = Entry(handle);
  return entry ? int(entry->record->size) : 0;
}

int CBigFile::IsEof(int handle) {
  if (!m_lock) return 1;
  std::unique_lock<std::mutex> guard(*m_lock);
  if (std::FILE* file = Loose(handle)) return std::feof(file) ? 1 : 0;
  const BigFileHandle* entry = Entry(handle);
  // An unknown handle counts as being at its end, so a loop that reads until eof stops.
  return entry ? entry->eof : 1;
}

// A handle that is out of range or already free counts as closed and returns 1.
int CBigFile::CloseFile(int handle) {
  if (!m_lock || handle <= 0 || handle >= int(m_slots.size())) return 1;
  std::unique_lock<std::mutex> guard(*m_lock);
  Slot& slot = m_slots[size_t(handle)];
  if (slot.loose) {
    std::fclose(slot.loose);
    slot.loose = nullptr;
    return 1;
  }
  if (!slot.entry) return 1;
  if (slot.entry->stream) slot.entry->stream->Close();
  slot.entry.reset();
  guard.unlock();
  Trace("Closing file %d ", handle);
  return 1;
}

// Writing is not supported: it reports 0 bytes done and fails.
int CBigFile::WriteFile(int, const void*, int, int* done) {
  if (done) *done = 0;
  return 0;
}

// Progress and trace -----------------------------------------------------------

void CBigFile::SetProgressCallback(ProgressCallback callback, int step) {
  m_progressCallback = callback;
  m_progressStep = step;
}

void CBigFile::ReportProgress() {
  ++m_progressCount;
  // A step or a file count of 0 gives no report rather than a division by 0.
  if (!m_progressCallback || m_progressStep <= 0 || m_headerFileCount == 0) return;
  // With a step of 10 and 200 files, the 50th call reports 50 * 100 / 200 = 25. The product is
  // widened to 64 bits so that large counts do not overflow.
  if (m_progressCount % m_progressStep == 0) {
    m_progressCallback(int(int64_t(m_progressCount) * 100 / m_headerFileCount));
  }
}

// Any earlier log is closed first, so a null path simply turns logging off. An existing file at
// the path is overwritten.
int CBigFile::SetLogFile(const char* path) {
  if (m_logFile) std::fclose(m_logFile);
  m_logFile = nullptr;
  if (!path) return 1;
  m_logFile = std::fopen(path, "wb");
  if (!m_logFile) {
    SetError(kBigFileCannotOpen, 0);
    return 0;
  }
  return 1;
}

void CBigFile::Trace(const char* format, ...) {
  if (!m_logFile) return;
  char line[4096];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 4095 characters plus the terminator.
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_startTime);
  std::fprintf(m_logFile, "%8d : %s\n", int(elapsed.count()), line);
  // Flushed after each line so that the log is complete up to the last call if the program dies.
  std::fflush(m_logFile);
}
