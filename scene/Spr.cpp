/*
 * Connects the sprite library to the engine: it describes the screen's pixel layout to the
 * library, then serves its file reads through the file manager. InitializeSprLib has to run before
 * a sprite is loaded, as it hands over the layout, the callbacks and the file manager they get
 * back as context. One flag guards setup and release; it is set even after a failure, so later
 * calls do not try again until ReleaseSprLib.
 */
#include "scene/Spr.h"

#include <algorithm>

#include "base/Log.h"
#include "core/Core.h"
#include "display/PixelFormat.h"
#include "platform/sprite/SpriteLibrary.h"
#include "scene/Decor.h"
#include "scene/SpriteFile.h"

namespace {

bool g_libraryReady = false;

// Position of the lowest set bit and 8 minus the run of set bits from there.
void DescribeMask(uint32_t mask, uint8_t* out) {
  if (mask == 0) {
    out[0] = 0;
    out[1] = 8;
    return;
  }
  // A red mask of 0xF800 has its lowest bit at 11 and a run of 5 bits, so it gives 11 and 3.
  int shift = 0;
  while ((mask & (1u << shift)) == 0) ++shift;
  int length = 0;
  while (shift + length < 32 && (mask & (1u << (shift + length))) != 0) ++length;
  out[0] = uint8_t(shift);
  out[1] = uint8_t(8 - length);
}

CFileManager& Files(void* context) { return *static_cast<CFileManager*>(context); }

}  // namespace

std::array<uint8_t, 7> DescribeScreenLayout(const CPixelFormat& format) {
  std::array<uint8_t, 7> layout{};
  const uint32_t green = format.greenMask;
  // Green is moved down to bit 0 before the test: 0x07E0 becomes 0x3F and gives mode 0, while
  // 0x03E0 becomes 0x1F and gives mode 1 on a 16-bit screen.
  const bool sixGreenBits = green != 0 && (green >> MaskShift(green)) == 0x3F;
  layout[0] = format.bitsPerPixel == 32 ? 2 : (sixGreenBits ? 0 : 1);
  DescribeMask(format.redMask, &layout[1]);
  DescribeMask(green, &layout[3]);
  DescribeMask(format.blueMask, &layout[5]);
  return layout;
}

void InitializeSprLib() {
  if (g_libraryReady) return;
  CCore* core = GetCore();
  const std::array<uint8_t, 7> layout = DescribeScreenLayout(CPixelFormat(core->GetScreenFormatId()));
  if (Spr_Init(kSprLibraryVersion, layout.data(), 0) != 0) {
    LogMessage("Erreur( InitializeSprLib ) : Erreur initialisation lib de sprite( les Dlls doivent être à coté de l'EXE !\n");
  }
  if (Spr_FileFonction(&CSpr::OpenSpriteCB, &CSpr::ReadSpriteCB, &CSpr::CloseSpriteCB, &core->GetFileManager()) != 0) {
    LogMessage("Erreur( InitializeSprLib ) : Erreur initialisation callback fichier !\n");
  }
  g_libraryReady = true;
}

bool ReleaseSprLib() {
  if (!g_libraryReady) return false;
  g_libraryReady = false;
  return Spr_Release() == 0;
}

int CSpr::OpenSpriteCB(const char* name, void* fileManager) {
  int handle = CSpriteFile::Take(Files(fileManager), name);
  if (handle != 0) return handle;
  if (name == nullptr || !Files(fileManager).Open(handle, name, "rb")) {
    // A handle set by the failed open is closed here, since the library is given 0 and could not
    // close it.
    if (handle != 0) Files(fileManager).Close(handle);
    LogMessage("Erreur( CSpr \\ OpenSpriteCB ) : Ouverture fichier impossible !\n");
    return 0;
  }
  return handle;
}

uint32_t CSpr::ReadSpriteCB(int handle, void* buffer, uint32_t size, void* fileManager) {
  CFileManager& files = Files(fileManager);
  uint64_t remaining = size;
  if (size == 0) {
    const int length = files.GetFileSize(handle);
    const int position = files.Tell(handle);
    // A 1000-byte file at position 200 leaves 800 bytes to read; at or past the end nothing is
    // left and the result is 0.
    remaining = length > position && position >= 0 ? uint64_t(length - position) : 0;
  }
  uint32_t total = 0;
  auto* out = static_cast<uint8_t*>(buffer);
  while (remaining > 0) {
    CCore* core = GetCore();
    if (CDecor* decor = core->GetCurDecorPtr()) decor->UpdateSounds(core->ComputeGameTime());
    const uint32_t piece = uint32_t(std::min<uint64_t>(remaining, kReadPiece));
    if (out == nullptr || files.GetFileEntry(handle) == nullptr) return total;
    const int read = files.Read(handle, out, int(piece));
    if (read <= 0) return total;
    total += uint32_t(read);
    s_bytesRead += uint32_t(read);
    // A short read is not taken for the end: the rest is asked for again until a read gives 0 or
    // less.
    remaining -= uint32_t(read);
    out += read;
  }
  return total;
}

int CSpr::CloseSpriteCB(int handle, void* fileManager) {
  Files(fileManager).Close(handle);
  return 0;
}
