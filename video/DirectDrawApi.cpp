/*
 * Passes plain function calls on to the members of DirectDrawManager, whose results come back
 * unchanged, so behaviour and error codes are decided in the manager and no state is kept here.
 * The little work done on the way is conversion: int flags become bool by a test against zero, and
 * bool getters come back as 1 or 0. Five helpers call static members and need no object to run on.
 * The member calls dereference the manager without testing it, so the caller must pass a live one;
 * DDManager_Destroy does test for null.
 */
#include "video/DirectDrawApi.h"

// Ownership goes to the caller, who gives the object back through DDManager_Destroy. A failed
// allocation throws, as plain new does, so the result is not null.
DirectDrawManager* DDManager_Create() { return new DirectDrawManager(); }
// Shutdown has to run while the object still exists, hence before the delete. Null skips it, and
// deleting null does nothing, so a manager that was never created may be passed.
void DDManager_Destroy(DirectDrawManager* manager) {
  if (manager != nullptr) manager->Shutdown();
  delete manager;
}
// The result is an index, not a record pointer; the member's name says so where this function's
// does not.
int DDManager_GetCurrentDevice(DirectDrawManager* manager) { return manager->GetCurrentDeviceIndex(); }
// The size field is tested before the surface is read, so a record laid out differently is turned
// away: size 40 gives its surface pointer, which may itself be null, while size 36 gives null.
CMemorySurface* DDManager_GetRecordSurface(const CDDSURFACE* record) {
  return record != nullptr && record->size == 40 ? record->surface : nullptr;
}
// A static member does the work from the pixel and the format description alone, so this can be
// called before any manager exists. The four channels come back through the pointers.
void DDManager_SplitColor(uint32_t pixel, const DDPixelFormatInfo* info, int* red, int* green, int* blue, int* alpha) {
  DirectDrawManager::SplitColor(pixel, info, red, green, blue, alpha);
}
// Also static: the search sees only the entries passed in, not a palette that some manager holds.
// The count must match the array, as nothing here can check it.
int DDManager_FindPaletteIndex(int count, const DDPaletteEntry* entries, int red, int green, int blue) {
  return DirectDrawManager::FindPaletteIndex(count, entries, red, green, blue);
}
// The manager travels as an ordinary argument to a static member, so it is not dereferenced at
// this level.
int DDManager_DefaultRestoreCallback(DirectDrawManager* manager, CMemorySurface* surface, int flags) {
  return DirectDrawManager::DefaultRestoreCallback(manager, surface, flags);
}
// The manager is untyped here and goes on as it came, so the compiler will not notice a pointer to
// some other object. DDManager_HandleWindowMessage is the typed way in, and takes the window as
// well.
void DDManager_WindowProc(void* manager, plat::DisplayEvent event) { DirectDrawManager::WindowProc(manager, event); }
// Static, so a code and detail pair can be turned into text without a manager and without touching
// the last error one holds.
const char* DDManager_FormatError(int code, int detail) { return DirectDrawManager::FormatError(code, detail); }
void DDManager_Reset(DirectDrawManager* manager) { manager->Reset(); }
// Any nonzero checkVersion asks for the check: 1, 2 and -1 all arrive as true.
int DDManager_Open(DirectDrawManager* manager, int version, int checkVersion) {
  return manager->Open(version, checkVersion != 0);
}
int DDManager_ReadDirectDrawVersion(DirectDrawManager* manager) { return manager->ReadDirectDrawVersion(); }
void DDManager_Shutdown(DirectDrawManager* manager) { manager->Shutdown(); }
void DDManager_FreeDeviceTables(DirectDrawManager* manager) { manager->FreeDeviceTables(); }
// The device is the same record type that DDManager_GetDevice returns, while the mode is a plain
// int and not a DDModeRecord.
int DDManager_OpenDevice(DirectDrawManager* manager, plat::IDisplay* window, const DDDeviceRecord* device, int mode,
                         uint32_t flags) {
  return manager->OpenDevice(window, device, mode, flags);
}
void DDManager_Close(DirectDrawManager* manager) { manager->Close(); }
int DDManager_GetDeviceCount(DirectDrawManager* manager) { return manager->GetDeviceCount(); }
const DDDeviceRecord* DDManager_GetDevice(DirectDrawManager* manager, int index) { return manager->GetDevice(index); }
// Goes the opposite way to DDManager_GetDevice: record in, index out.
int DDManager_GetDeviceIndex(DirectDrawManager* manager, const DDDeviceRecord* device) {
  return manager->GetDeviceIndex(device);
}
int DDManager_GetModeCount(DirectDrawManager* manager, const DDDeviceRecord* device) {
  return manager->GetModeCount(device);
}
// Modes are numbered per device, so an index means something only together with the device it was
// counted for by DDManager_GetModeCount.
const DDModeRecord* DDManager_GetMode(DirectDrawManager* manager, const DDDeviceRecord* device, int index) {
  return manager->GetMode(device, index);
}
int DDManager_SetCooperativeLevel(DirectDrawManager* manager, plat::IDisplay* window, int kind) {
  return manager->SetCooperativeLevel(window, kind);
}
int DDManager_SetFullScreen(DirectDrawManager* manager) { return manager->SetFullScreen(); }
int DDManager_SetWindowed(DirectDrawManager* manager) { return manager->SetWindowed(); }
int DDManager_ToggleFullScreen(DirectDrawManager* manager) { return manager->ToggleFullScreen(); }
// Four ints in a row: a swapped width and height, or depth and rate, compiles without a warning.
int DDManager_SetDisplayMode(DirectDrawManager* manager, int width, int height, int bitsPerPixel, int refreshRate) {
  return manager->SetDisplayMode(width, height, bitsPerPixel, refreshRate);
}
// Takes the record that DDManager_GetMode returns, sparing the caller from unpacking it into the
// four ints above.
int DDManager_SetDisplayModeFromRecord(DirectDrawManager* manager, const DDModeRecord* mode) {
  return manager->SetDisplayModeFromRecord(mode);
}
int DDManager_SetResolution(DirectDrawManager* manager, int width, int height) {
  return manager->SetResolution(width, height);
}
// Names no surface: the manager's own back surface is meant, the one DDManager_GetBackSurface
// returns.
int DDManager_ResizeBackSurface(DirectDrawManager* manager, int width, int height) {
  return manager->ResizeBackSurface(width, height);
}
// The window is passed explicitly and need not come from DDManager_GetWindow as far as this
// signature goes.
int DDManager_FitWindowClient(DirectDrawManager* manager, plat::IDisplay* window, int width, int height) {
  return manager->FitWindowClient(window, width, height);
}
int DDManager_GetWidth(DirectDrawManager* manager) { return manager->GetWidth(); }
int DDManager_GetHeight(DirectDrawManager* manager) { return manager->GetHeight(); }
int DDManager_GetBitDepth(DirectDrawManager* manager) { return manager->GetBitDepth(); }
int DDManager_GetRefreshRate(DirectDrawManager* manager) { return manager->GetRefreshRate(); }
int DDManager_GetFramesPerSecond(DirectDrawManager* manager) { return manager->GetFramesPerSecond(); }
int DDManager_Present(DirectDrawManager* manager) { return manager->Present(); }
int DDManager_WaitForVerticalBlank(DirectDrawManager* manager) { return manager->WaitForVerticalBlank(); }
// The description is passed by pointer and not tested here. The new surface comes back as a bare
// pointer, and DDManager_ReleaseSurface is the call that takes one back.
CMemorySurface* DDManager_CreateSurface(DirectDrawManager* manager, const DDSurfaceDescription* description) {
  return manager->CreateSurface(description);
}
CMemorySurface* DDManager_CreateOffscreenSurface(DirectDrawManager* manager, int width, int height, uint32_t caps) {
  return manager->CreateOffscreenSurface(width, height, caps);
}
// No result: a caller that needs to know how it went has to ask for the last error.
void DDManager_ReleaseSurface(DirectDrawManager* manager, CMemorySurface* surface) { manager->ReleaseSurface(surface); }
int DDManager_CreateClippers(DirectDrawManager* manager) { return manager->CreateClippers(); }
// Returns a CDDSURFACE record and not the surface itself; DDManager_GetRecordSurface gets from the
// one to the other. Records are given up through DDManager_DeleteSurfaceObject, bare surfaces
// through DDManager_ReleaseSurface.
CDDSURFACE* DDManager_CreateSurfaceObject(DirectDrawManager* manager, int width, int height, uint32_t caps) {
  return manager->CreateSurfaceObject(width, height, caps);
}
int DDManager_DeleteSurfaceObject(DirectDrawManager* manager, CDDSURFACE* record) {
  return manager->DeleteSurfaceObject(record);
}
// Leads back from a surface to its record, the reverse of DDManager_GetRecordSurface.
CDDSURFACE* DDManager_FindSurfaceObject(DirectDrawManager* manager, const CMemorySurface* surface) {
  return manager->FindSurfaceObject(surface);
}
int DDManager_FindSurfaceObjectIndex(DirectDrawManager* manager, const CMemorySurface* surface) {
  return manager->FindSurfaceObjectIndex(surface);
}
// The member's result is returned as it is, not reduced to 1 or 0 here, so test it for nonzero.
int DDManager_HasCaps(DirectDrawManager* manager, const CMemorySurface* surface, uint32_t caps) {
  return manager->HasCaps(surface, caps);
}
// Both a record and a file go in and a record comes out; use the returned pointer, since this
// level does not promise that it equals the argument.
CDDSURFACE* DDManager_LoadBitmapSurface(DirectDrawManager* manager, CDDSURFACE* record, const char* file,
                                        uint32_t caps) {
  return manager->LoadBitmapSurface(record, file, caps);
}
// The restore callback here has the type declared in CDDSURFACE and goes in with one record. It is
// not the manager-wide callback of DDManager_SetRestoreCallback, which has a type of its own.
CDDSURFACE* DDManager_CreateSurfaceFromBitmap(DirectDrawManager* manager, CDDSURFACE* record, const char* name,
                                              CDDSURFACE::RestoreCallback restore, CBitmapFile* bitmap, uint32_t caps) {
  return manager->CreateSurfaceFromBitmap(record, name, restore, bitmap, caps);
}
int DDManager_CopyBitmapToSurface(DirectDrawManager* manager, CMemorySurface* surface, CBitmapFile* bitmap, int x,
                                  int y, int width, int height) {
  return manager->CopyBitmapToSurface(surface, bitmap, x, y, width, height);
}
CDirectDrawPalette* DDManager_CreatePaletteFromBitmap(DirectDrawManager* manager, const char* name, uint32_t caps) {
  return manager->CreatePaletteFromBitmap(name, caps);
}
// Source first, destination second, as in DDManager_Blit. Both have the same type, so a swap
// compiles and would copy the wrong way.
int DDManager_StretchSurface(DirectDrawManager* manager, CMemorySurface* source, CMemorySurface* destination) {
  return manager->StretchSurface(source, destination);
}
// The rectangles are bare int pointers with no length beside them, so the arrays must hold as many
// values as the member reads. The int effects flag is narrowed to bool and loses its value: 4
// arrives as true, not as a set of bits. Detailed effects go through DDManager_SetBlitEffects.
int DDManager_Blit(DirectDrawManager* manager, CMemorySurface* source, CMemorySurface* destination,
                   const int* sourceRect, const int* destinationRect, int effects) {
  return manager->Blit(source, destination, sourceRect, destinationRect, effects != 0);
}
// The position comes before the surface here but last in DDManager_DrawSurface, so the two calls
// cannot be exchanged by name alone.
int DDManager_BlitScaled(DirectDrawManager* manager, int x, int y, CMemorySurface* surface, int scaleXPercent,
                         int scaleYPercent, int effects) {
  return manager->BlitScaled(x, y, surface, scaleXPercent, scaleYPercent, effects != 0);
}
// The draw flag stands between the surface and the position. An x passed there by mistake would
// silently become true or false.
int DDManager_DrawSurface(DirectDrawManager* manager, CMemorySurface* surface, int draw, int x, int y) {
  return manager->DrawSurface(surface, draw != 0, x, y);
}
// Here the flags keep their full 32 bits, unlike the effects argument of the two blits, which is
// reduced to a bool.
void DDManager_SetBlitEffects(DirectDrawManager* manager, uint32_t flags, const DDBltFx* effects) {
  manager->SetBlitEffects(flags, effects);
}
int DDManager_ClearSurface(DirectDrawManager* manager, CMemorySurface* surface) {
  return manager->ClearSurface(surface);
}
int DDManager_GetSurfaceSize(DirectDrawManager* manager, const CMemorySurface* surface, int* width, int* height,
                             int* pitch) {
  return manager->GetSurfaceSize(surface, width, height, pitch);
}
// Fills the same structure that DDManager_CreateSurface reads, so the caller provides the storage.
int DDManager_GetSurfaceDescription(DirectDrawManager* manager, const CMemorySurface* surface,
                                    DDSurfaceDescription* description) {
  return manager->GetSurfaceDescription(surface, description);
}
int DDManager_GetColorKey(DirectDrawManager* manager, const CMemorySurface* surface, DDColorKey* key) {
  return manager->GetColorKey(surface, key);
}
// Takes a ready DDColorKey, whereas DDManager_SetColorKeyRGB takes the channels separately. The
// flags reach the member whole in both.
int DDManager_SetColorKey(DirectDrawManager* manager, CMemorySurface* surface, uint32_t flags, const DDColorKey* key) {
  return manager->SetColorKey(surface, flags, key);
}
int DDManager_SetColorKeyRGB(DirectDrawManager* manager, CMemorySurface* surface, uint32_t flags, int red, int green,
                             int blue, int alpha) {
  return manager->SetColorKeyRGB(surface, flags, red, green, blue, alpha);
}
int DDManager_GetPixelFormatInfo(DirectDrawManager* manager, const CMemorySurface* surface, DDPixelFormatInfo* info) {
  return manager->GetPixelFormatInfo(surface, info);
}
// The surface is passed along with the colour because a pixel value depends on the format it is
// meant for; a value worked out for one surface should not be reused on another of a different
// format.
uint32_t DDManager_ColorToPixel(DirectDrawManager* manager, const CMemorySurface* surface, int red, int green, int blue,
                                int alpha) {
  return manager->ColorToPixel(surface, red, green, blue, alpha);
}
CDirectDrawPalette* DDManager_CreatePalette(DirectDrawManager* manager, uint32_t flags, const DDPaletteEntry* entries) {
  return manager->CreatePalette(flags, entries);
}
int DDManager_SetPalette(DirectDrawManager* manager, CMemorySurface* surface, CDirectDrawPalette* palette) {
  return manager->SetPalette(surface, palette);
}
CDirectDrawPalette* DDManager_GetPalette(DirectDrawManager* manager, const CMemorySurface* surface) {
  return manager->GetPalette(surface);
}
// Start comes before count and both are ints, so a swap compiles. The entries array has to cover
// count elements, which cannot be checked here.
int DDManager_SetPaletteEntries(DirectDrawManager* manager, CDirectDrawPalette* palette, int start, int count,
                                const DDPaletteEntry* entries) {
  return manager->SetPaletteEntries(palette, start, count, entries);
}
// The palette is const and the entries are not: the copy runs from the palette into the caller's
// array.
int DDManager_GetPaletteEntries(DirectDrawManager* manager, const CDirectDrawPalette* palette, int start, int count,
                                DDPaletteEntry* entries) {
  return manager->GetPaletteEntries(palette, start, count, entries);
}
plat::CTextContext* DDManager_GetDC(DirectDrawManager* manager, CMemorySurface* surface) {
  return manager->GetDC(surface);
}
// The surface is needed beside the device, and both must be the pair from one DDManager_GetDC
// call.
int DDManager_ReleaseDC(DirectDrawManager* manager, CMemorySurface* surface, plat::CTextContext* dc) {
  return manager->ReleaseDC(surface, dc);
}
// Only an int comes back, so the address of the pixels is not handed out by this call.
int DDManager_Lock(DirectDrawManager* manager, CMemorySurface* surface) { return manager->Lock(surface); }
int DDManager_Unlock(DirectDrawManager* manager, CMemorySurface* surface) { return manager->Unlock(surface); }
int DDManager_SetFont(DirectDrawManager* manager, const DDFontRecord* font) { return manager->SetFont(font); }
// Text first and font last, the reverse of the calls below that take a font first.
int DDManager_GetTextExtent(DirectDrawManager* manager, const char* text, int* width, int* height,
                            const DDFontRecord* font) {
  return manager->GetTextExtent(text, width, height, font);
}
// Has no font parameter, so a font has to be chosen beforehand with DDManager_SetFont.
int DDManager_TextOutSurface(DirectDrawManager* manager, CMemorySurface* surface, const char* text, int width,
                             int height, uint32_t background, uint32_t textColor) {
  return manager->TextOutSurface(surface, text, width, height, background, textColor);
}
// Background and text colour are neighbours of the same type; swapping them compiles and inverts
// the text.
CMemorySurface* DDManager_CreateTextSurface(DirectDrawManager* manager, const DDFontRecord* font, const char* text,
                                            uint32_t background, uint32_t textColor, int colorKey, uint32_t caps) {
  return manager->CreateTextSurface(font, text, background, textColor, colorKey != 0, caps);
}
// The colorKey flag stands right before the two scales, all three being ints. A scale of 100 put
// in its place would turn into true without any complaint.
int DDManager_DrawText(DirectDrawManager* manager, const DDFontRecord* font, int x, int y, const char* text,
                       uint32_t background, uint32_t textColor, int colorKey, int scaleXPercent, int scaleYPercent,
                       uint32_t caps) {
  return manager->DrawText(font, x, y, text, background, textColor, colorKey != 0, scaleXPercent, scaleYPercent, caps);
}
// The result is a CDirectDrawSurface, not the CMemorySurface that the other creating calls return.
CDirectDrawSurface* DDManager_CreateTextureFromSurface(DirectDrawManager* manager, CMemorySurface* surface,
                                                       uint32_t flags) {
  return manager->CreateTextureFromSurface(surface, flags);
}
CDirectDrawSurface* DDManager_LoadTexture(DirectDrawManager* manager, const char* file, uint32_t flags) {
  return manager->LoadTexture(file, flags);
}
int DDManager_RestoreSurface(DirectDrawManager* manager, CMemorySurface* surface) {
  return manager->RestoreSurface(surface);
}
int DDManager_RestoreAllSurfaces(DirectDrawManager* manager) { return manager->RestoreAllSurfaces(); }
// Two values come back through pointers, total first; the int result is left for the status.
int DDManager_GetAvailableMemory(DirectDrawManager* manager, uint32_t caps, uint32_t* total, uint32_t* free) {
  return manager->GetAvailableMemory(caps, total, free);
}
void DDManager_SetRestoreCallback(DirectDrawManager* manager, DirectDrawManager::RestoreCallback callback) {
  manager->SetRestoreCallback(callback);
}
// The callback type is nested in DirectDrawManager, so even callers of these plain functions
// compile against the class.
void DDManager_SetSurfacesCreatedCallback(DirectDrawManager* manager,
                                          DirectDrawManager::SurfacesCreatedCallback callback) {
  manager->SetSurfacesCreatedCallback(callback);
}
int DDManager_SubclassWindow(DirectDrawManager* manager, plat::IDisplay* window) {
  return manager->SubclassWindow(window);
}
int DDManager_UnsubclassWindow(DirectDrawManager* manager) { return manager->UnsubclassWindow(); }
// Runs on the given manager as a normal member call, so unlike DDManager_WindowProc it needs a
// valid typed pointer.
void DDManager_HandleWindowMessage(DirectDrawManager* manager, plat::IDisplay* window, plat::DisplayEvent event) {
  manager->HandleWindowMessage(window, event);
}
// Sets the code and detail that the three getters below read, so calling it overwrites what an
// earlier operation reported.
void DDManager_SetLastError(DirectDrawManager* manager, int code, int detail) { manager->SetLastError(code, detail); }
int DDManager_GetLastErrorCode(DirectDrawManager* manager) { return manager->GetLastErrorCode(); }
int DDManager_GetLastErrorDetail(DirectDrawManager* manager) { return manager->GetLastErrorDetail(); }
const char* DDManager_GetLastErrorText(DirectDrawManager* manager) { return manager->GetLastErrorText(); }
void DDManager_SetDebugOutput(DirectDrawManager* manager, int on) { manager->SetDebugOutput(on != 0); }
void DDManager_PrintBanner(DirectDrawManager* manager) { manager->PrintBanner(); }
plat::IDisplay* DDManager_GetWindow(DirectDrawManager* manager) { return manager->GetWindow(); }
void DDManager_SetWindowSubclassing(DirectDrawManager* manager, int on) { manager->SetWindowSubclassing(on != 0); }
// Spelled out as 1 or 0, so a caller may compare with 1 as well as test for nonzero.
int DDManager_GetVerticalSync(DirectDrawManager* manager) { return manager->GetVerticalSync() ? 1 : 0; }
// Set with 5, the getter above would still be able to report nothing but 1 or 0, since the value
// is narrowed to bool on the way in.
void DDManager_SetVerticalSync(DirectDrawManager* manager, int on) { manager->SetVerticalSync(on != 0); }
int DDManager_IsFullScreen(DirectDrawManager* manager) { return manager->IsFullScreen() ? 1 : 0; }
int DDManager_IsSwitching(DirectDrawManager* manager) { return manager->IsSwitching() ? 1 : 0; }
// A pointer to a surface the caller did not create. It should be fetched again after a resize
// instead of being kept.
CMemorySurface* DDManager_GetBackSurface(DirectDrawManager* manager) { return manager->GetBackSurface(); }
int DDManager_IsAppActive(DirectDrawManager* manager) { return manager->IsAppActive() ? 1 : 0; }
int DDManager_IsOpen(DirectDrawManager* manager) { return manager->IsOpen() ? 1 : 0; }
