#pragma once

#include <string>

class CFileManager;

// The input procedure "FAST", through which the game's WAV files are read
// with the file manager, from archives or loose files alike. It is installed
// while it has users (every sound object is one).
void AcquireFastIoProc(CFileManager& files);
void ReleaseFastIoProc();

// "Sfx\Door.wav" -> "Sfx\Door.FAST+wav".
std::string FastIoName(const std::string& path);
