/*
 * Lets code drive a DirectDrawManager through free functions and a bare pointer instead of member
 * calls. A manager lives from DDManager_Create to DDManager_Destroy, and what one call leaves for
 * the next, such as the open device or the last error, is held in that object, so two managers do
 * not share it through these functions. Devices and modes are looked up first, then opened;
 * surfaces, palettes and text follow. The functions have C++ linkage and class types in their
 * signatures, so they can be called from C++ only.
 */
#pragma once

#include <cstdint>

#include "video/DirectDrawManager.h"

// The display library driven by plain functions: each takes the manager
// first and forwards to the member of the same name; flags are ints. The
// DirectDraw objects of Windows (the interface, the primary surface, the
// version text) have no counterpart here and no accessor.
DirectDrawManager* DDManager_Create();
// Shuts the manager down, then frees it.
void DDManager_Destroy(DirectDrawManager* manager);
// An index of the kind DDManager_GetDevice takes, not a record.
int DDManager_GetCurrentDevice(DirectDrawManager* manager);
// The surface of a record; null for a record of another size.
CMemorySurface* DDManager_GetRecordSurface(const CDDSURFACE* record);
// Needs no manager. The info is one that DDManager_GetPixelFormatInfo fills for a surface, and it
// must describe the format the pixel was taken from.
void DDManager_SplitColor(uint32_t pixel, const DDPixelFormatInfo* info, int* red, int* green, int* blue, int* alpha);
// Needs no manager; count is the number of entries the array holds.
int DDManager_FindPaletteIndex(int count, const DDPaletteEntry* entries, int red, int green, int blue);
int DDManager_DefaultRestoreCallback(DirectDrawManager* manager, CMemorySurface* surface, int flags);
// The untyped first parameter must be a DirectDrawManager. Use DDManager_HandleWindowMessage where
// the type is known.
void DDManager_WindowProc(void* manager, plat::DisplayEvent event);
// Turns any code and detail into text, whereas DDManager_GetLastErrorText reports the pair stored
// in a manager.
const char* DDManager_FormatError(int code, int detail);
void DDManager_Reset(DirectDrawManager* manager);
// checkVersion is a yes or no: zero skips the check, any other value asks for it.
int DDManager_Open(DirectDrawManager* manager, int version, int checkVersion);
int DDManager_ReadDirectDrawVersion(DirectDrawManager* manager);
void DDManager_Shutdown(DirectDrawManager* manager);
void DDManager_FreeDeviceTables(DirectDrawManager* manager);
// The device comes from DDManager_GetDevice. The mode is an int, so a DDModeRecord cannot be
// passed here.
int DDManager_OpenDevice(DirectDrawManager* manager, plat::IDisplay* window, const DDDeviceRecord* device, int mode,
                         uint32_t flags);
void DDManager_Close(DirectDrawManager* manager);
int DDManager_GetDeviceCount(DirectDrawManager* manager);
const DDDeviceRecord* DDManager_GetDevice(DirectDrawManager* manager, int index);
int DDManager_GetDeviceIndex(DirectDrawManager* manager, const DDDeviceRecord* device);
// The count belongs to the device given, and is the bound for the index of DDManager_GetMode with
// that same device.
int DDManager_GetModeCount(DirectDrawManager* manager, const DDDeviceRecord* device);
const DDModeRecord* DDManager_GetMode(DirectDrawManager* manager, const DDDeviceRecord* device, int index);
int DDManager_SetCooperativeLevel(DirectDrawManager* manager, plat::IDisplay* window, int kind);
int DDManager_SetFullScreen(DirectDrawManager* manager);
int DDManager_SetWindowed(DirectDrawManager* manager);
int DDManager_ToggleFullScreen(DirectDrawManager* manager);
// Order is width, height, depth, rate, for example 640, 480, 16, 60. The compiler cannot tell one
// from another.
int DDManager_SetDisplayMode(DirectDrawManager* manager, int width, int height, int bitsPerPixel, int refreshRate);
int DDManager_SetDisplayModeFromRecord(DirectDrawManager* manager, const DDModeRecord* mode);
int DDManager_SetResolution(DirectDrawManager* manager, int width, int height);
// Acts on the manager's own back surface; pointers from DDManager_GetBackSurface should be fetched
// again afterwards.
int DDManager_ResizeBackSurface(DirectDrawManager* manager, int width, int height);
int DDManager_FitWindowClient(DirectDrawManager* manager, plat::IDisplay* window, int width, int height);
int DDManager_GetWidth(DirectDrawManager* manager);
int DDManager_GetHeight(DirectDrawManager* manager);
int DDManager_GetBitDepth(DirectDrawManager* manager);
int DDManager_GetRefreshRate(DirectDrawManager* manager);
int DDManager_GetFramesPerSecond(DirectDrawManager* manager);
int DDManager_Present(DirectDrawManager* manager);
int DDManager_WaitForVerticalBlank(DirectDrawManager* manager);
// Returns a bare surface, to be given back with DDManager_ReleaseSurface.
CMemorySurface* DDManager_CreateSurface(DirectDrawManager* manager, const DDSurfaceDescription* description);
CMemorySurface* DDManager_CreateOffscreenSurface(DirectDrawManager* manager, int width, int height, uint32_t caps);
void DDManager_ReleaseSurface(DirectDrawManager* manager, CMemorySurface* surface);
int DDManager_CreateClippers(DirectDrawManager* manager);
// Returns a record that holds a surface. It goes back through DDManager_DeleteSurfaceObject, so
// the two kinds of object must not be mixed up.
CDDSURFACE* DDManager_CreateSurfaceObject(DirectDrawManager* manager, int width, int height, uint32_t caps);
int DDManager_DeleteSurfaceObject(DirectDrawManager* manager, CDDSURFACE* record);
// From a surface to its record; DDManager_GetRecordSurface goes the other way.
CDDSURFACE* DDManager_FindSurfaceObject(DirectDrawManager* manager, const CMemorySurface* surface);
int DDManager_FindSurfaceObjectIndex(DirectDrawManager* manager, const CMemorySurface* surface);
// Test for nonzero, not for 1.
int DDManager_HasCaps(DirectDrawManager* manager, const CMemorySurface* surface, uint32_t caps);
// Continue with the returned record instead of relying on the one passed in.
CDDSURFACE* DDManager_LoadBitmapSurface(DirectDrawManager* manager, CDDSURFACE* record, const char* file,
                                        uint32_t caps);
// The restore callback belongs to this record's call, apart from the manager-wide one set by
// DDManager_SetRestoreCallback.
CDDSURFACE* DDManager_CreateSurfaceFromBitmap(DirectDrawManager* manager, CDDSURFACE* record, const char* name,
                                              CDDSURFACE::RestoreCallback restore, CBitmapFile* bitmap, uint32_t caps);
int DDManager_CopyBitmapToSurface(DirectDrawManager* manager, CMemorySurface* surface, CBitmapFile* bitmap, int x,
                                  int y, int width, int height);
CDirectDrawPalette* DDManager_CreatePaletteFromBitmap(DirectDrawManager* manager, const char* name, uint32_t caps);
// The source comes first, here and in DDManager_Blit.
int DDManager_StretchSurface(DirectDrawManager* manager, CMemorySurface* source, CMemorySurface* destination);
// The rectangles are int arrays whose length is not passed. Effects is on for any nonzero value;
// the details are set beforehand with DDManager_SetBlitEffects.
int DDManager_Blit(DirectDrawManager* manager, CMemorySurface* source, CMemorySurface* destination,
                   const int* sourceRect, const int* destinationRect, int effects);
// Position first, then the surface, then the two scales in percent, horizontal before vertical.
int DDManager_BlitScaled(DirectDrawManager* manager, int x, int y, CMemorySurface* surface, int scaleXPercent,
                         int scaleYPercent, int effects);
// Draw is a yes or no and comes before the position.
int DDManager_DrawSurface(DirectDrawManager* manager, CMemorySurface* surface, int draw, int x, int y);
void DDManager_SetBlitEffects(DirectDrawManager* manager, uint32_t flags, const DDBltFx* effects);
int DDManager_ClearSurface(DirectDrawManager* manager, CMemorySurface* surface);
int DDManager_GetSurfaceSize(DirectDrawManager* manager, const CMemorySurface* surface, int* width, int* height,
                             int* pitch);
int DDManager_GetSurfaceDescription(DirectDrawManager* manager, const CMemorySurface* surface,
                                    DDSurfaceDescription* description);
int DDManager_GetColorKey(DirectDrawManager* manager, const CMemorySurface* surface, DDColorKey* key);
// Use this form when the key is already in pixel values, and DDManager_SetColorKeyRGB when it is
// known as colour channels.
int DDManager_SetColorKey(DirectDrawManager* manager, CMemorySurface* surface, uint32_t flags, const DDColorKey* key);
int DDManager_SetColorKeyRGB(DirectDrawManager* manager, CMemorySurface* surface, uint32_t flags, int red, int green,
                             int blue, int alpha);
int DDManager_GetPixelFormatInfo(DirectDrawManager* manager, const CMemorySurface* surface, DDPixelFormatInfo* info);
// The value fits the format of the surface given, so work it out again for a surface of another
// format.
uint32_t DDManager_ColorToPixel(DirectDrawManager* manager, const CMemorySurface* surface, int red, int green, int blue,
                                int alpha);
CDirectDrawPalette* DDManager_CreatePalette(DirectDrawManager* manager, uint32_t flags, const DDPaletteEntry* entries);
int DDManager_SetPalette(DirectDrawManager* manager, CMemorySurface* surface, CDirectDrawPalette* palette);
CDirectDrawPalette* DDManager_GetPalette(DirectDrawManager* manager, const CMemorySurface* surface);
// Entries must hold at least count elements, counted from the array's own beginning and not from
// start.
int DDManager_SetPaletteEntries(DirectDrawManager* manager, CDirectDrawPalette* palette, int start, int count,
                                const DDPaletteEntry* entries);
int DDManager_GetPaletteEntries(DirectDrawManager* manager, const CDirectDrawPalette* palette, int start, int count,
                                DDPaletteEntry* entries);
// One text device is handed out on a surface at a time. Return it with DDManager_ReleaseDC,
// passing the same surface, before asking for another.
plat::CTextContext* DDManager_GetDC(DirectDrawManager* manager, CMemorySurface* surface);
int DDManager_ReleaseDC(DirectDrawManager* manager, CMemorySurface* surface, plat::CTextContext* dc);
// Pair each successful lock with DDManager_Unlock on the same surface.
int DDManager_Lock(DirectDrawManager* manager, CMemorySurface* surface);
int DDManager_Unlock(DirectDrawManager* manager, CMemorySurface* surface);
int DDManager_SetFont(DirectDrawManager* manager, const DDFontRecord* font);
// The font comes last here but first in DDManager_CreateTextSurface and DDManager_DrawText.
int DDManager_GetTextExtent(DirectDrawManager* manager, const char* text, int* width, int* height,
                            const DDFontRecord* font);
// Takes no font of its own; see DDManager_SetFont.
int DDManager_TextOutSurface(DirectDrawManager* manager, CMemorySurface* surface, const char* text, int width,
                             int height, uint32_t background, uint32_t textColor);
// The result is a surface that the caller keeps and later releases, while DDManager_DrawText
// returns a status and no surface.
CMemorySurface* DDManager_CreateTextSurface(DirectDrawManager* manager, const DDFontRecord* font, const char* text,
                                            uint32_t background, uint32_t textColor, int colorKey, uint32_t caps);
// After the two colours come colorKey as a yes or no and the scales in percent, so 1, 100, 100
// means keyed at full size.
int DDManager_DrawText(DirectDrawManager* manager, const DDFontRecord* font, int x, int y, const char* text,
                       uint32_t background, uint32_t textColor, int colorKey, int scaleXPercent, int scaleYPercent,
                       uint32_t caps);
CDirectDrawSurface* DDManager_CreateTextureFromSurface(DirectDrawManager* manager, CMemorySurface* surface,
                                                       uint32_t flags);
CDirectDrawSurface* DDManager_LoadTexture(DirectDrawManager* manager, const char* file, uint32_t flags);
int DDManager_RestoreSurface(DirectDrawManager* manager, CMemorySurface* surface);
int DDManager_RestoreAllSurfaces(DirectDrawManager* manager);
// The caller provides both outputs, total before free.
int DDManager_GetAvailableMemory(DirectDrawManager* manager, uint32_t caps, uint32_t* total, uint32_t* free);
// Takes effect for the whole manager. Its type differs from CDDSURFACE::RestoreCallback.
void DDManager_SetRestoreCallback(DirectDrawManager* manager, DirectDrawManager::RestoreCallback callback);
void DDManager_SetSurfacesCreatedCallback(DirectDrawManager* manager,
                                          DirectDrawManager::SurfacesCreatedCallback callback);
int DDManager_SubclassWindow(DirectDrawManager* manager, plat::IDisplay* window);
int DDManager_UnsubclassWindow(DirectDrawManager* manager);
void DDManager_HandleWindowMessage(DirectDrawManager* manager, plat::IDisplay* window, plat::DisplayEvent event);
// Replaces the stored pair, so read an error that still matters before calling this.
void DDManager_SetLastError(DirectDrawManager* manager, int code, int detail);
int DDManager_GetLastErrorCode(DirectDrawManager* manager);
int DDManager_GetLastErrorDetail(DirectDrawManager* manager);
const char* DDManager_GetLastErrorText(DirectDrawManager* manager);
void DDManager_SetDebugOutput(DirectDrawManager* manager, int on);
void DDManager_PrintBanner(DirectDrawManager* manager);
plat::IDisplay* DDManager_GetWindow(DirectDrawManager* manager);
// A switch for the manager as a whole; DDManager_SubclassWindow is the call that names a window.
void DDManager_SetWindowSubclassing(DirectDrawManager* manager, int on);
// Gives exactly 1 or 0, as do the four DDManager_Is functions below.
int DDManager_GetVerticalSync(DirectDrawManager* manager);
void DDManager_SetVerticalSync(DirectDrawManager* manager, int on);
int DDManager_IsFullScreen(DirectDrawManager* manager);
int DDManager_IsSwitching(DirectDrawManager* manager);
CMemorySurface* DDManager_GetBackSurface(DirectDrawManager* manager);
int DDManager_IsAppActive(DirectDrawManager* manager);
int DDManager_IsOpen(DirectDrawManager* manager);
