#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "files/BigFileBase.h"

class CLzssFileStream;

constexpr int kBigFileBinary = 32768;
constexpr int kBigFileText = 16384;
constexpr int kBigFileDefaultHandles = 256;

// One open archive entry. Each entry reads at its own offset (positional
// reads), so entries of one reader never disturb each other.
struct BigFileHandle {
  const BigFileRecord* record = nullptr;
  int64_t pos = 0;  // stored: file offset of the next byte; compressed: dataStart + decoded offset
  int64_t end = 0;  // record offset + size, from the data base
  int eof = 0;
  int mode = kBigFileBinary;
  std::unique_ptr<CLzssFileStream> stream;  // compressed entries only
  int64_t dataStart = 0;
};

// The archive reader: opens one archive and gives out handles 1 to
// handleCount - 1 to its entries, or to loose files on disk. Operations on
// entries are serialised by the reader's lock, so several threads may read
// entries of one reader; opening and closing the archive is single-threaded.
class CBigFile : public CBigFileBase {
 public:
  using ProgressCallback = void (*)(int);

  explicit CBigFile(int handleCount = kBigFileDefaultHandles);
  ~CBigFile() override;

  void ReleaseResources() override;
  int Init(int version) override;
  int Close() override;
  // Flag bit 0 (no stream buffer) is accepted and has no effect: all reads
  // are positional.
  int OpenArchive(const char* path, int flags);

  int OpenFile(const char* path, int* handle, int mode);
  int ReadFile(int handle, void* buffer, int count, int* done);
  int Seek(int handle, int offset, int origin);
  int Tell(int handle);
  int GetFileSize(int handle);
  int IsEof(int handle);
  int CloseFile(int handle);
  int WriteFile(int handle, const void* data, int count, int* done);
  int FindFreeHandle() const;

  void SetArchiveEnabled(int value) { m_archiveEnabled = value; }
  void SetDiskFirst(int value) { m_diskFirst = value; }
  // The archive's descriptor (-1 when none).
  int GetArchiveFile() const { return m_fd; }

  void SetProgressCallback(ProgressCallback callback, int step);
  int SetLogFile(const char* path);

 protected:
  void ReportProgress() override;

 private:
  struct Slot {
    std::FILE* loose = nullptr;
    std::unique_ptr<BigFileHandle> entry;
    bool IsFree() const { return !loose && !entry; }
  };

  int ReadHeader(CBigFileSource& source);
  int OpenLoose(const char* path, int* handle, int mode);
  int OpenEntry(const char* path, int* handle, int mode);
  BigFileHandle* Entry(int handle) const;
  std::FILE* Loose(int handle) const;
  int ReadStored(BigFileHandle& entry, void* buffer, int count, int* done);
  int ReadCompressed(BigFileHandle& entry, void* buffer, int count, int* done);
  int SeekLoose(std::FILE* file, int offset, int origin);
  void Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));

  int m_fd = -1;
  std::vector<Slot> m_slots;
  int m_handleCount;
  int m_archiveEnabled = 1;
  int m_diskFirst = 0;
  uint32_t m_headerFileCount = 0;
  int m_progressCount = 0;
  int m_progressStep = 0;
  ProgressCallback m_progressCallback = nullptr;
  std::FILE* m_logFile = nullptr;
  std::chrono::steady_clock::time_point m_startTime;
};
