/*
 * Forwards plain function calls to a CBigFile object. The functions hold no state of their own:
 * what one call leaves behind, such as the current folder or the last error, lives in the reader
 * and is seen by the next call with the same pointer. A reader starts in BigFile_Create and ends
 * in BigFile_Destroy. Apart from those two and BigFile_GetErrorText, the pointer is used without a
 * null check, so a caller must test the result of BigFile_Create first.
 */
#include "files/BigFileApi.h"

#include <new>

// With std::nothrow, a failed allocation of the object gives a null result instead of an
// exception.
CBigFile* BigFile_Create() { return new (std::nothrow) CBigFile(kBigFileDefaultHandles); }
// Deleting null does nothing, so the result of a failed BigFile_Create may be passed here.
void BigFile_Destroy(CBigFile* reader) { delete reader; }
int BigFile_Init(CBigFile* reader, int version) { return reader->Init(version); }
int BigFile_OpenArchive(CBigFile* reader, const char* path, int flags) { return reader->OpenArchive(path, flags); }
int BigFile_CloseArchive(CBigFile* reader) { return reader->Close(); }
int BigFile_IsOpen(CBigFile* reader) { return reader->IsOpen() ? 1 : 0; }
const char* BigFile_GetName(CBigFile* reader) { return reader->GetName(); }
int BigFile_GetArchiveFile(CBigFile* reader) { return reader->GetArchiveFile(); }
// Binary and text opening share OpenFile and differ only in the mode passed; the handle comes back
// through the pointer, apart from the return value.
int BigFile_OpenBinary(CBigFile* reader, const char* path, int* handle) {
  return reader->OpenFile(path, handle, kBigFileBinary);
}
int BigFile_OpenText(CBigFile* reader, const char* path, int* handle) {
  return reader->OpenFile(path, handle, kBigFileText);
}
int BigFile_Read(CBigFile* reader, int handle, void* buffer, int count, int* done) {
  return reader->ReadFile(handle, buffer, count, done);
}
int BigFile_IsEof(CBigFile* reader, int handle) { return reader->IsEof(handle); }
int BigFile_GetSize(CBigFile* reader, int handle) { return reader->GetFileSize(handle); }
int BigFile_Seek(CBigFile* reader, int handle, int offset, int origin) { return reader->Seek(handle, offset, origin); }
int BigFile_Tell(CBigFile* reader, int handle) { return reader->Tell(handle); }
int BigFile_Close(CBigFile* reader, int handle) { return reader->CloseFile(handle); }
void BigFile_SetArchiveEnabled(CBigFile* reader, int value) { reader->SetArchiveEnabled(value); }
void BigFile_SetDiskFirst(CBigFile* reader, int value) { reader->SetDiskFirst(value); }
void BigFile_SetProgressCallback(CBigFile* reader, CBigFile::ProgressCallback callback, int step) {
  reader->SetProgressCallback(callback, step);
}
int BigFile_SetLogFile(CBigFile* reader, const char* path) { return reader->SetLogFile(path); }
int BigFile_CheckFileVersion(CBigFile* reader, const char* path) { return reader->CheckFileVersion(path); }
int BigFile_GetLastError(CBigFile* reader) { return reader->GetLastError(); }
int BigFile_GetLastErrorDetail(CBigFile* reader) { return reader->GetLastErrorDetail(); }
// The text depends on the two codes alone, so the reader is left unnamed and may be null. The
// result points to a static buffer that the next call reuses.
const char* BigFile_GetErrorText(CBigFile*, int code, int detail) { return CBigFileBase::GetErrorText(code, detail); }
const char* BigFile_GetLastErrorText(CBigFile* reader) { return reader->GetLastErrorText(); }
const char* BigFile_GetVersionText(CBigFile* reader) { return reader->GetVersionText(); }
int BigFile_FindFirst(CBigFile* reader, BigFileFindData* data) { return reader->FindFirst(data); }
int BigFile_FindNext(CBigFile* reader, BigFileFindData* data) { return reader->FindNext(data); }
int BigFile_PushDir(CBigFile* reader) { return reader->PushDir(); }
int BigFile_PopDir(CBigFile* reader) { return reader->PopDir(); }
int BigFile_DropDir(CBigFile* reader) { return reader->DropDir(); }
int BigFile_ChangeDir(CBigFile* reader, const char* path) { return reader->ChangeDir(path); }
int BigFile_EnterDir(CBigFile* reader, const char* name) { return reader->EnterDir(name); }
int BigFile_CheckParameter(CBigFile* reader, intptr_t value) { return reader->CheckParameter(value); }
