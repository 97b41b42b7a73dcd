#pragma once

#include <mutex>
#include <string>

class CBigFile;

// The sound library's input procedure "CBFM": WAVE files read out of the
// current archive. The current archive is one for the whole process; every
// sound library object installs the procedure while it exists.
bool InstallBigFileIoProc();
bool RemoveBigFileIoProc();

// Guards the current archive; held across an open that must see a given archive.
std::recursive_mutex& BigFileArchiveLock();
void SetCurrentBigFile(CBigFile* archive);
CBigFile* GetCurrentBigFile();

// With a current archive "sound\door.wav" becomes "sound\door.CBFM+wav";
// without one the path is unchanged and read from disk.
std::string MakeBigFileName(const std::string& path);
