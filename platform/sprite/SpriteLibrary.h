#pragma once

#include <cstdint>

// The sprite library: decodes and draws sprite files (".spr") and sprite-world
// files (".SPW", drawn per cube face of a panorama) in our own formats
// (platform/sprite/SpriteFormat.h).
//
// A sprite is known only by its data block: the engine allocates exactly the
// file's size, `Spr_Load` or `Spw_Load` fills it through the installed file
// callbacks, and every later call passes the block. There is no call that
// frees a sprite, so everything the library derives for a sprite (the colours
// converted for the screen and for textures, the export offsets) lives in the
// block itself, in room the format reserves. A block is checked once when it
// is loaded; the drawing routines then trust it.
//
// Every call returns 0 (`SPR_OK`) on success and a negative `SPR_ERR_` code
// on failure, unless said otherwise. Everything runs on the main thread.

constexpr int kSprLibraryVersion = 20100;

// The drawing destination: a locked surface (or a texture), with the clip
// rectangle in the same pixel space as the draw position. Bottom and right
// are exclusive. Drawing writes only inside the clip, so a clip used for
// drawing must lie inside the surface; zone queries accept any clip.
struct SprTarget {
  void* pixels = nullptr;
  int32_t pitch = 0;  // in pixels
  int32_t clipTop = 0;
  int32_t clipBottom = 0;
  int32_t clipLeft = 0;
  int32_t clipRight = 0;
};
// The sprite-world side names the same record a destination.
using SprDestination = SprTarget;

struct SprSize {
  int32_t width = 0;
  int32_t height = 0;
};

// The destination rectangle a frame covers, cut by the clip; width or height
// 0 when it covers nothing there.
struct SprZone {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

struct SprPoint {
  int32_t x = 0;
  int32_t y = 0;
};

// The three file callbacks; `context` is the one given to `Spr_FileFonction`.
// Open returns a handle, 0 when the file cannot be opened. Read returns the
// number of bytes read; a size of 0 reads the rest of the file.
using SprOpenCallback = int (*)(const char* name, void* context);
using SprReadCallback = uint32_t (*)(int handle, void* buffer, uint32_t size, void* context);
using SprCloseCallback = int (*)(int handle, void* context);

enum SprResult : int {
  SPR_OK = 0,
  SPR_ERR_VERSION = -1,       // `Spr_Init` with another version
  SPR_ERR_LAYOUT = -2,        // a pixel layout the library cannot draw
  SPR_ERR_NOT_READY = -3,     // drawing before `Spr_Init`
  SPR_ERR_NO_CALLBACKS = -4,  // loading before `Spr_FileFonction`
  SPR_ERR_OPEN = -5,          // the open callback failed
  SPR_ERR_READ = -6,          // the file is shorter or longer than it says
  SPR_ERR_FORMAT = -7,        // not a sprite file of this kind, or a damaged one
  SPR_ERR_FRAME = -8,         // frame or face out of range
  SPR_ERR_ARGUMENT = -9,      // null block, target or output, bad level
};

// The library's text for a result code.
const char* Spr_ErrorText(int result);

// Sets the library up for a screen: `version` must be `kSprLibraryVersion`;
// `layout` is 7 bytes: the mode (0 = 16-bit 5-6-5, 1 = any other 16-bit
// layout, 2 = 32 bits per pixel), then for red, green and blue in turn the
// position of the channel's lowest bit and 8 minus its width. `reserved`
// is ignored. Called again after each display rebuild.
int Spr_Init(int version, const uint8_t* layout, int reserved);
// Installs the file callbacks; the library reads files only through them.
int Spr_FileFonction(SprOpenCallback open, SprReadCallback read, SprCloseCallback close, void* context);
// Forgets the screen layout (before a display rebuild and at exit); blocks
// stay valid and are converted again for the next layout on their next draw.
int Spr_Release();

// Reads the sprite file `name` into `block`, which holds at least the file's
// size, and checks it whole: a file whose frames or rows run past its size,
// or that is shorter or longer than its header says, is refused.
int Spr_Load(const char* name, void* block);
// Prepares the block's colours for texture drawing on a 32-bit or a 16-bit
// screen (hardware rendering). Textures are always a8r8g8b8; on a 16-bit
// screen their colours keep the screen's precision. The source colours stay.
int Spr_TexturePal32(void* block);
int Spr_TexturePal16(void* block);
// Number of frames of a sprite or sprite-world block; 0 for a block that is
// not loaded.
int Spr_GetNb(const void* block);
int Spr_Gett(const void* block, int frame, SprSize* size);
// The zone the frame covers when drawn at (x, y) (its export offset added),
// cut by the target's clip. `Spr_zonetexture` is the same for the hardware
// path, whose coordinates are design pixels.
int Spr_Getz(const void* block, const SprTarget* target, int x, int y, int frame, SprZone* zone);
int Spr_zonetexture(const void* block, const SprTarget* target, int x, int y, int frame, SprZone* zone);
// Sets the frame's export offset to (x, y).
int Spr_Modoff(void* block, int x, int y, int frame);
// Draws the frame's opaque pixels at (x, y) plus its export offset, in the
// screen layout; transparent pixels leave the destination as it was.
int Spr_Aff(void* block, const SprTarget* target, int x, int y, int frame);
// Translucent draw: level 0 to 30 blends with alpha a = 8 * level + 7 out of
// 255, per channel, rounded to nearest; 31 and above draw opaque.
int Spr_AffTrs(void* block, const SprTarget* target, int x, int y, int frame, int level);
// Writes the part of the frame inside the target's clip into an a8r8g8b8
// texture, premultiplied, that part's top-left pixel at texel (1, 1): its
// transparent pixels and a one-texel border around it are alpha-0 texels.
int Spr_AffTexture(void* block, const SprTarget* target, int x, int y, int frame);
// 1 when the point lies on an opaque pixel of the frame drawn at (x, y),
// else 0 (also for a block or frame that cannot be used).
int Spr_Collision(const void* block, const SprPoint* point, int x, int y, int frame);

// Reads a sprite-world file (the same checks as `Spr_Load`).
int Spw_Load(const char* name, void* block);
// The panorama's real face size in pixels. A sprite-world file records the
// face size it was made for; when the two differ its frames are scaled to
// the real faces (nearest pixel). 0 (the default) draws every file at its
// own face size.
int Spw_SetFaceSize(int faceSize);
// Draws the frame's pixels that lie on `face` (0 to 5) inside the clip, in
// face pixels.
int Spw_Aff(void* block, const SprDestination* destination, int frame, int face);
// The zone of `face` that the frame covers inside the clip; width or height
// 0 when it covers nothing there. `Spw_zonetexture` is the hardware twin.
int Spw_Getz(const void* block, const SprDestination* destination, int frame, int face, SprZone* zone);
int Spw_zonetexture(const void* block, const SprDestination* destination, int frame, int face, SprZone* zone);
// As `Spr_AffTexture`, for the frame's part on `face`; (x, y) moves the
// frame in the file's face pixels (the engine passes 0, 0).
int Spw_AffTexture(void* block, const SprDestination* destination, int x, int y, int frame, int face);
// 1 when the face point lies on an opaque pixel of the frame, else 0 (also
// for a block, frame or face that cannot be used).
int Spw_Collision(const void* block, const SprPoint* point, int frame, int face);
// Called when a scene's items are deleted. The library keeps no sprite-world
// cache outside the blocks, so there is nothing to free; the value is ignored.
int Spw_FlushComp(int reserved = 0);
