/*
 * Lets a caller drive an archive reader through a pointer and plain return values. The usual path
 * is to create and initialise a reader, open an archive, open files by path, and hand the int
 * handles received to the read, seek and close calls.
 */
#pragma once

#include "files/BigFile.h"

// The archive reader driven by plain functions; each takes the reader
// first and forwards to the member of the same meaning.
CBigFile* BigFile_Create();
// Ends the reader's life: neither the pointer nor names obtained from the reader may be used
// afterwards.
void BigFile_Destroy(CBigFile* reader);
int BigFile_Init(CBigFile* reader, int version);
int BigFile_OpenArchive(CBigFile* reader, const char* path, int flags);
int BigFile_CloseArchive(CBigFile* reader);
int BigFile_IsOpen(CBigFile* reader);
const char* BigFile_GetName(CBigFile* reader);
int BigFile_GetArchiveFile(CBigFile* reader);
int BigFile_OpenBinary(CBigFile* reader, const char* path, int* handle);
int BigFile_OpenText(CBigFile* reader, const char* path, int* handle);
int BigFile_Read(CBigFile* reader, int handle, void* buffer, int count, int* done);
int BigFile_IsEof(CBigFile* reader, int handle);
int BigFile_GetSize(CBigFile* reader, int handle);
int BigFile_Seek(CBigFile* reader, int handle, int offset, int origin);
int BigFile_Tell(CBigFile* reader, int handle);
int BigFile_Close(CBigFile* reader, int handle);
void BigFile_SetArchiveEnabled(CBigFile* reader, int value);
void BigFile_SetDiskFirst(CBigFile* reader, int value);
void BigFile_SetProgressCallback(CBigFile* reader, CBigFile::ProgressCallback callback, int step);
int BigFile_SetLogFile(CBigFile* reader, const char* path);
int BigFile_CheckFileVersion(CBigFile* reader, const char* path);
int BigFile_GetLastError(CBigFile* reader);
// Read this together with the code, before further calls: a later failure overwrites both.
int BigFile_GetLastErrorDetail(CBigFile* reader);
const char* BigFile_GetErrorText(CBigFile* reader, int code, int detail);
const char* BigFile_GetLastErrorText(CBigFile* reader);
const char* BigFile_GetVersionText(CBigFile* reader);
int BigFile_FindFirst(CBigFile* reader, BigFileFindData* data);
// Continues from the folder and index that BigFile_FindFirst stored in `data`, so the same struct
// must be passed on between calls.
int BigFile_FindNext(CBigFile* reader, BigFileFindData* data);
int BigFile_PushDir(CBigFile* reader);
int BigFile_PopDir(CBigFile* reader);
int BigFile_DropDir(CBigFile* reader);
int BigFile_ChangeDir(CBigFile* reader, const char* path);
int BigFile_EnterDir(CBigFile* reader, const char* name);
int BigFile_CheckParameter(CBigFile* reader, intptr_t value);
