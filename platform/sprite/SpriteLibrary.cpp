/*
 * Carries out the library's calls: each checks its arguments, finds the frame's pieces in a block
 * the caller owns, and hands their opaque runs to a span that copies, blends, writes texels or
 * notes a hit. The file callbacks must be installed before a load, and a screen set up before
 * anything is drawn to it; sizes, zones, hit tests and textures need only a loaded block. The
 * converted palettes are kept inside the block and made on first use, so that even drawing writes
 * to it. The screen, the callbacks and the face size are shared by all blocks.
 */
#include "platform/sprite/SpriteLibrary.h"

#include <algorithm>
#include <cstdlib>

#include "platform/sprite/SpriteBlock.h"
#include "platform/sprite/SpriteDraw.h"

using plat::CSpriteBlock;
using plat::SpritePiece;
using plat::SpriteRect;
using plat::SpriteKind;
using plat::SpriteScreen;

namespace {

// The library's one state: the screen set up by `Spr_Init`, the file
// callbacks, the panorama's face size.
struct LibraryState {
  // While false, drawing to the screen is refused. `Spr_Release` clears it but leaves `screen` and
  // `setUp` as they are.
  bool ready = false;
  SpriteScreen screen;
  // Numbers each set-up, so that a block knows whether its screen colours
  // were made for the current one (0 never is).
  uint32_t setUp = 0;
  // The three callbacks are set together and cleared together; `LoadBlock` refuses to start unless
  // all are there.
  SprOpenCallback open = nullptr;
  SprReadCallback read = nullptr;
  SprCloseCallback close = nullptr;
  // Handed unchanged to every callback.
  void* context = nullptr;
  // 0 means that each sprite world is drawn at its own file's face size, without scaling.
  int faceSize = 0;
};

LibraryState g_library;

// The right and bottom edges are exclusive, here and in every rectangle below.
SpriteRect ClipOf(const SprTarget& target) {
  return {target.clipLeft, target.clipTop, target.clipRight, target.clipBottom};
}

// Turns edges into an origin and a size: left 10 and right 14 give a width of 4. An empty
// rectangle, whose edges may lie anywhere or even cross, becomes the zero zone instead of a
// negative size.
SprZone ZoneOf(const SpriteRect& rect) {
  if (rect.IsEmpty()) return {};
  return {static_cast<int32_t>(rect.left), static_cast<int32_t>(rect.top),
          static_cast<int32_t>(rect.right - rect.left), static_cast<int32_t>(rect.bottom - rect.top)};
}

// The union of two rectangles, either of which may be empty.
SpriteRect Union(const SpriteRect& a, const SpriteRect& b) {
  // An empty rectangle still has coordinates, and taking their minimum and maximum would stretch
  // the result towards a place that holds no pixels.
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// The palette in the current screen's layout, converted only when the block's number differs from
// the library's. Callers must have checked `ready`: before the first `Spr_Init` both numbers can
// be 0, and the conversion would be skipped.
const uint32_t* ScreenColours(CSpriteBlock& block) {
  if (block.ScreenSetUp() != g_library.setUp) {
    const uint32_t* source = block.SourceColours();
    uint32_t* colours = block.ScreenColours();
    // Always converted from the source palette, never from the previous screen colours, so that
    // going through a 16-bit screen loses nothing for a later 32-bit one.
    for (int i = 0; i < 256; ++i) colours[i] = g_library.screen.Colour(source[i]);
    block.ScreenSetUp() = g_library.setUp;
  }
  return block.ScreenColours();
}

// Texels are premultiplied a8r8g8b8; every palette colour is opaque, so a
// texel is its colour with alpha 255.
void MakeTextureColours(CSpriteBlock& block, uint32_t kind, const SpriteScreen& precision) {
  const uint32_t* source = block.SourceColours();
  uint32_t* colours = block.TextureColours();
  for (int i = 0; i < 256; ++i) colours[i] = precision.Quantised(source[i]);
  // A kind other than 0 is what tells `TextureColours` that the palette is made.
  block.TextureKind() = kind;
}

// Does not depend on `Spr_Init`, so that texture colours can be made before any screen is set up.
SpriteScreen FullPrecision() {
  static const uint8_t kLayout[7] = {2, 16, 0, 8, 0, 0, 0};
  SpriteScreen screen;
  SpriteScreen::FromLayout(kLayout, screen);
  return screen;
}

// Textures follow the rounding of the current screen when that is a 16-bit one, and a fixed layout
// otherwise. A later change of screen does not remake texture colours already in a block.
SpriteScreen SixteenBitPrecision() {
  if (g_library.ready && !g_library.screen.is32) return g_library.screen;
  static const uint8_t kLayout[7] = {0, 11, 3, 5, 2, 0, 3};
  SpriteScreen screen;
  SpriteScreen::FromLayout(kLayout, screen);
  return screen;
}

// Full precision is only the default: a block prepared by `Spr_TexturePal16` keeps its 16-bit
// colours here.
const uint32_t* TextureColours(CSpriteBlock& block) {
  if (block.TextureKind() == 0) MakeTextureColours(block, 32, FullPrecision());
  return block.TextureColours();
}

bool ValidFrame(const CSpriteBlock& block, int frame) {
  return frame >= 0 && static_cast<uint32_t>(frame) < block.FrameCount();
}

// Checks shared by the sprite calls; SPR_OK leaves `piece` as the frame's.
int FindSpriteFrame(const void* data, int frame, SpritePiece& piece) {
  const CSpriteBlock block(data);
  if (data == nullptr) return SPR_ERR_ARGUMENT;
  // The frame count is read from the block itself, so the block must be known to be loaded before
  // the frame is compared with it.
  if (!block.IsLoaded(SpriteKind::Sprite)) return SPR_ERR_FORMAT;
  if (!ValidFrame(block, frame)) return SPR_ERR_FRAME;
  // A sprite frame is exactly one piece, so its first piece is the whole frame.
  piece = block.Piece(block.FirstPiece(static_cast<uint32_t>(frame)));
  return SPR_OK;
}

// Makes the same checks in the same order as `FindSpriteFrame`, but hands back no piece, since a
// sprite-world frame may have several on a face, or none.
int CheckWorldFrame(const void* data, int frame, int face) {
  const CSpriteBlock block(data);
  if (data == nullptr) return SPR_ERR_ARGUMENT;
  if (!block.IsLoaded(SpriteKind::SpriteWorld)) return SPR_ERR_FORMAT;
  if (!ValidFrame(block, frame) || face < 0 || face >= plat::sprite_format::kFaceCount) return SPR_ERR_FRAME;
  return SPR_OK;
}

// Calls walk(piece, x, y, map) for each piece of a sprite-world frame on
// `face`, (x, y) being the piece's place in file pixels, moved by (dx, dy);
// `map` scales the file's faces to the panorama's.
template <class Walk>
void ForEachWorldPiece(const CSpriteBlock& block, int frame, int face, int dx, int dy, Walk&& walk) {
  // A frame's pieces are consecutive in the piece table; a frame without pieces gives `end ==
  // first`, and `walk` is not called.
  const uint32_t first = block.FirstPiece(static_cast<uint32_t>(frame));
  const uint32_t end = first + block.PieceCount(static_cast<uint32_t>(frame));
  const int64_t fileFaceSize = block.FaceSize();
  const int64_t realFaceSize = g_library.faceSize > 0 ? g_library.faceSize : fileFaceSize;
  for (uint32_t index = first; index < end; ++index) {
    const SpritePiece piece = block.Piece(index);
    if (piece.face != static_cast<uint32_t>(face)) continue;
    // Widened before the addition, so that a large offset cannot overflow an int.
    const int64_t x = int64_t{piece.x} + dx, y = int64_t{piece.y} + dy;
    // The two maps are different types, so `walk` has to be generic. Equal sizes take the identity
    // map and skip the scaling; a file made for faces of 512 with a panorama of 1024 takes the
    // other branch.
    if (realFaceSize == fileFaceSize) {
      walk(piece, x, y, plat::IdentityMap{});
    } else {
      walk(piece, x, y, plat::ScaledMap{{realFaceSize, fileFaceSize}});
    }
  }
}

// The box around all the frame's visible pieces on the face. It may include ground between pieces
// that none of them covers, and stays empty when no piece meets the clip.
SpriteRect WorldRect(const CSpriteBlock& block, const SprTarget& target, int frame, int face, int dx, int dy) {
  SpriteRect zone;
  ForEachWorldPiece(block, frame, face, dx, dy, [&](const SpritePiece& piece, int64_t x, int64_t y, const auto& map) {
    zone = Union(zone, plat::PlacedRect(piece, x, y, map).Intersect(ClipOf(target)));
  });
  return zone;
}

// Calls walk(span) with `span` writing pixels of the screen's size.
template <template <class> class Span, class Walk, class... Extra>
void WalkOnScreen(const SprTarget& target, Walk&& walk, const Extra&... extra) {
  // The depth comes from the screen set-up, not from the target, whose pixels must therefore have
  // the set-up's size. The choice is made once here, outside the pixel loops.
  if (g_library.screen.is32) {
    walk(Span<uint32_t>{static_cast<uint32_t*>(target.pixels), target.pitch, extra...});
  } else {
    walk(Span<uint16_t>{static_cast<uint16_t*>(target.pixels), target.pitch, extra...});
  }
}

int DrawSprite(void* data, const SprTarget* target, int x, int y, int frame, int level) {
  SpritePiece piece;
  if (const int result = FindSpriteFrame(data, frame, piece); result != SPR_OK) return result;
  if (target == nullptr || target->pixels == nullptr || level < 0) return SPR_ERR_ARGUMENT;
  if (!g_library.ready) return SPR_ERR_NOT_READY;
  CSpriteBlock block(data);
  // The export offset of the piece is added to the caller's position, in 64 bits.
  const int64_t left = int64_t{x} + piece.x, top = int64_t{y} + piece.y;
  auto walk = [&](const auto& span) {
    plat::DrawOpaqueSpans(block, piece, left, top, plat::IdentityMap{}, ClipOf(*target), span);
  };
  const uint32_t* colours = ScreenColours(block);
  const SpriteScreen& screen = g_library.screen;
  // Levels 0 to 30 give alphas 7 to 247 in steps of 8. Level 31 would give 255, fully opaque, so
  // from there on the pixels are simply copied.
  const uint32_t alpha = static_cast<uint32_t>(8 * level + 7);
  if (level >= 31) {
    WalkOnScreen<plat::CopySpan>(*target, walk, colours);
  } else {
    // The spans hold pointers to `terms` and `screen`, so the walk has to end before this block
    // does.
    const plat::BlendTerms terms(screen, colours, alpha);
    // The specialised span is taken only for screens it accepts; the others blend by pixel size.
    if (plat::X8R8G8B8BlendSpan::Fits(screen)) {
      walk(plat::X8R8G8B8BlendSpan{static_cast<uint32_t*>(target->pixels), target->pitch, &terms, &screen});
    } else {
      WalkOnScreen<plat::BlendSpan>(*target, walk, &terms, &screen);
    }
  }
  return SPR_OK;
}

// Clears the texels of `zone` and its one-texel border to alpha 0, then lets
// `draw` write the opaque texels; the zone's top-left lands on texel (1, 1).
template <class Draw>
void DrawTexture(CSpriteBlock& block, const SprTarget& target, const SpriteRect& zone, Draw&& draw) {
  // Nothing is cleared either, so the texture keeps what it held.
  if (zone.IsEmpty()) return;
  auto* texels = static_cast<uint32_t*>(target.pixels);
  // The engine picks a texture at least two texels wider and higher than the
  // zone; the width is also kept inside a row of the texture.
  const int64_t width = std::min<int64_t>(zone.right - zone.left + 2, target.pitch);
  // A zone 10 texels high clears 12 rows, all of which the texture must have.
  const int64_t height = zone.bottom - zone.top + 2;
  for (int64_t row = 0; row < height; ++row) std::fill_n(texels + row * target.pitch, width, 0u);
  // Runs after the clearing, which would otherwise wipe the texels. The origin lies one before the
  // zone: with `zone.left` 40 it is 39, and screen column 40 lands on texel column 1.
  draw(plat::TexelSpan{texels, target.pitch, TextureColours(block), zone.left - 1, zone.top - 1});
}

// Reads the header, then the rest it promises, then tries one byte more; only a file of exactly
// the declared length goes on to the format check. `data` must have room for the whole file.
int LoadBlock(const char* name, void* data, SpriteKind kind) {
  if (name == nullptr || data == nullptr) return SPR_ERR_ARGUMENT;
  // Tested before opening, so that no handle is obtained that could not be read or closed.
  if (g_library.open == nullptr || g_library.read == nullptr || g_library.close == nullptr) {
    return SPR_ERR_NO_CALLBACKS;
  }
  const int handle = g_library.open(name, g_library.context);
  // A handle of 0 means failure: there is nothing to close, and the block is left untouched.
  if (handle == 0) return SPR_ERR_OPEN;
  auto* bytes = static_cast<uint8_t*>(data);
  namespace format = plat::sprite_format;
  // Only as many bytes as the header promises are read, and never more than
  // the file holds, so a block of the file's size is never overrun.
  uint64_t size = g_library.read(handle, bytes, format::kHeaderSize, g_library.context);
  // Stands for every length mismatch below; only a file of the right length replaces it.
  int result = SPR_ERR_READ;
  if (size == format::kHeaderSize) {
    const uint32_t declared = format::Load<uint32_t>(bytes + format::kFileSizeAt);
    // The test keeps the unsigned subtraction from wrapping. A declared 1000 leaves 936 to read; a
    // declared 10 leaves 0, and then fails because 64 bytes were read.
    const uint32_t rest = declared > format::kHeaderSize ? declared - uint32_t{format::kHeaderSize} : 0;
    if (rest > 0) size += g_library.read(handle, bytes + format::kHeaderSize, rest, g_library.context);
    uint8_t extra = 0;
    // The file must end here. The probing byte goes into a local, since the block may have no room
    // after its last byte.
    if (size == declared && g_library.read(handle, &extra, 1, g_library.context) == 0) {
      result = CSpriteBlock::Check(bytes, size, kind) ? SPR_OK : SPR_ERR_FORMAT;
    }
  }
  // Reached on every path once the file is open, whatever the result.
  g_library.close(handle, g_library.context);
  CSpriteBlock block(data);
  if (result == SPR_OK) {
    // Marked only after the check has passed, because all other calls rely on this mark and do not
    // check the rows again.
    block.MarkLoaded();
  } else if (size >= 4) {
    // Only done once at least the four bytes of the magic have arrived.
    block.MarkRefused();
  }
  return result;
}

}  // namespace

// The texts are string literals, so callers must neither free nor change them.
const char* Spr_ErrorText(int result) {
  switch (result) {
    case SPR_OK: return "no error";
    case SPR_ERR_VERSION: return "the library has another version";
    case SPR_ERR_LAYOUT: return "pixel layout not supported";
    case SPR_ERR_NOT_READY: return "the library is not set up for a screen";
    case SPR_ERR_NO_CALLBACKS: return "no file callbacks installed";
    case SPR_ERR_OPEN: return "the file cannot be opened";
    case SPR_ERR_READ: return "the file is shorter or longer than its header says";
    case SPR_ERR_FORMAT: return "not a loaded sprite of this kind, or a damaged file";
    case SPR_ERR_FRAME: return "frame or face out of range";
    case SPR_ERR_ARGUMENT: return "invalid argument";
    default: return "unknown error";
  }
}

int Spr_Init(int version, const uint8_t* layout, int /*reserved*/) {
  if (version != kSprLibraryVersion) return SPR_ERR_VERSION;
  if (layout == nullptr) return SPR_ERR_ARGUMENT;
  // Filled apart from the library's state, so that a refused layout leaves the earlier set-up in
  // force.
  SpriteScreen screen;
  if (!SpriteScreen::FromLayout(layout, screen)) return SPR_ERR_LAYOUT;
  g_library.screen = screen;
  g_library.ready = true;
  // Raised even for an unchanged layout, so every block converts its colours again at its next
  // draw. After 4294967295 the number wraps to 0, which is skipped, and becomes 1.
  if (++g_library.setUp == 0) ++g_library.setUp;
  return SPR_OK;
}

int Spr_FileFonction(SprOpenCallback open, SprReadCallback read, SprCloseCallback close, void* context) {
  // A refused call leaves the callbacks installed before in place.
  if (open == nullptr || read == nullptr || close == nullptr) return SPR_ERR_ARGUMENT;
  g_library.open = open;
  g_library.read = read;
  g_library.close = close;
  g_library.context = context;
  return SPR_OK;
}

// `setUp` is not reset: a following `Spr_Init` then gets a new number, and blocks still in memory
// do not mistake their old screen colours for current ones. The face size stays too.
int Spr_Release() {
  g_library.ready = false;
  g_library.open = nullptr;
  g_library.read = nullptr;
  g_library.close = nullptr;
  g_library.context = nullptr;
  return SPR_OK;
}

int Spr_Load(const char* name, void* block) { return LoadBlock(name, block, SpriteKind::Sprite); }

// Makes the colours anew even if the block has some, and takes sprites and sprite worlds alike.
int Spr_TexturePal32(void* data) {
  CSpriteBlock block(data);
  if (data == nullptr || !block.IsLoaded()) return SPR_ERR_FORMAT;
  MakeTextureColours(block, 32, FullPrecision());
  return SPR_OK;
}

// Works without a screen set-up, through the fixed layout of `SixteenBitPrecision`.
int Spr_TexturePal16(void* data) {
  CSpriteBlock block(data);
  if (data == nullptr || !block.IsLoaded()) return SPR_ERR_FORMAT;
  MakeTextureColours(block, 16, SixteenBitPrecision());
  return SPR_OK;
}

// Counts the frames of either kind of block; 0 stands for a null or unloaded one.
int Spr_GetNb(const void* data) {
  const CSpriteBlock block(data);
  return data != nullptr && block.IsLoaded() ? static_cast<int>(block.FrameCount()) : 0;
}

// The size is the piece's own, without export offset or clipping.
int Spr_Gett(const void* data, int frame, SprSize* size) {
  SpritePiece piece;
  if (const int result = FindSpriteFrame(data, frame, piece); result != SPR_OK) return result;
  if (size == nullptr) return SPR_ERR_ARGUMENT;
  *size = {piece.width, piece.height};
  return SPR_OK;
}

// Only the target's clip is used, so its pixels may be null. With x 100, an export offset of -10,
// a width of 32 and a clip starting at 95, columns 90 to 121 are cut to a zone at 95, 27 wide.
int Spr_Getz(const void* data, const SprTarget* target, int x, int y, int frame, SprZone* zone) {
  SpritePiece piece;
  if (const int result = FindSpriteFrame(data, frame, piece); result != SPR_OK) return result;
  if (target == nullptr || zone == nullptr) return SPR_ERR_ARGUMENT;
  const SpriteRect placed = plat::PlacedRect(piece, int64_t{x} + piece.x, int64_t{y} + piece.y, plat::IdentityMap{});
  *zone = ZoneOf(placed.Intersect(ClipOf(*target)));
  return SPR_OK;
}

int Spr_zonetexture(const void* block, const SprTarget* target, int x, int y, int frame, SprZone* zone) {
  return Spr_Getz(block, target, x, y, frame, zone);
}

int Spr_Modoff(void* data, int x, int y, int frame) {
  SpritePiece piece;
  if (const int result = FindSpriteFrame(data, frame, piece); result != SPR_OK) return result;
  // Widened first, because the absolute value of the lowest int does not fit in an int.
  if (std::abs(int64_t{x}) > CSpriteBlock::kMaxOffset || std::abs(int64_t{y}) > CSpriteBlock::kMaxOffset) {
    return SPR_ERR_ARGUMENT;
  }
  CSpriteBlock block(data);
  // Replaces the export offset in the loaded block, so that drawing, zones and hit tests all move
  // with it; the file is not changed.
  block.SetPieceOffset(block.FirstPiece(static_cast<uint32_t>(frame)), x, y);
  return SPR_OK;
}

int Spr_Aff(void* block, const SprTarget* target, int x, int y, int frame) {
  return DrawSprite(block, target, x, y, frame, 31);
}

int Spr_AffTrs(void* block, const SprTarget* target, int x, int y, int frame, int level) {
  return DrawSprite(block, target, x, y, frame, level);
}

int Spr_AffTexture(void* data, const SprTarget* target, int x, int y, int frame) {
  SpritePiece piece;
  if (const int result = FindSpriteFrame(data, frame, piece); result != SPR_OK) return result;
  // The pitch must be positive because `DrawTexture` limits the cleared width to it.
  if (target == nullptr || target->pixels == nullptr || target->pitch <= 0) return SPR_ERR_ARGUMENT;
  CSpriteBlock block(data);
  const int64_t left = int64_t{x} + piece.x, top = int64_t{y} + piece.y;
  // The same rectangle sizes the clearing and clips the drawing, so no texel is written outside
  // the cleared area.
  const SpriteRect zone = plat::PlacedRect(piece, left, top, plat::IdentityMap{}).Intersect(ClipOf(*target));
  DrawTexture(block, *target, zone, [&](const plat::TexelSpan& span) {
    plat::ForEachOpaqueSpan(block, piece, left, top, plat::IdentityMap{}, zone, span);
  });
  return SPR_OK;
}

int Spr_Collision(const void* data, const SprPoint* point, int x, int y, int frame) {
  SpritePiece piece;
  if (FindSpriteFrame(data, frame, piece) != SPR_OK || point == nullptr) return 0;
  // A clip of one pixel, widened so that adding 1 to the largest int does not overflow. The walk
  // then reports a span only if the sprite is opaque there, so a transparent pixel inside the
  // picture is no hit.
  const SpriteRect pixel{point->x, point->y, int64_t{point->x} + 1, int64_t{point->y} + 1};
  bool hit = false;
  plat::ForEachOpaqueSpan(CSpriteBlock(data), piece, int64_t{x} + piece.x, int64_t{y} + piece.y,
                          plat::IdentityMap{}, pixel, [&](int64_t, int64_t, const uint8_t*, int64_t) { hit = true; });
  return hit ? 1 : 0;
}

int Spw_Load(const char* name, void* block) { return LoadBlock(name, block, SpriteKind::SpriteWorld); }

int Spw_SetFaceSize(int faceSize) {
  // 0 is allowed and goes back to each file's own face size.
  if (faceSize < 0 || faceSize > 65536) return SPR_ERR_ARGUMENT;
  g_library.faceSize = faceSize;
  return SPR_OK;
}

int Spw_Aff(void* data, const SprDestination* destination, int frame, int face) {
  if (const int result = CheckWorldFrame(data, frame, face); result != SPR_OK) return result;
  if (destination == nullptr || destination->pixels == nullptr) return SPR_ERR_ARGUMENT;
  if (!g_library.ready) return SPR_ERR_NOT_READY;
  CSpriteBlock block(data);
  auto walk = [&](const auto& span) {
    ForEachWorldPiece(block, frame, face, 0, 0, [&](const SpritePiece& piece, int64_t x, int64_t y, const auto& map) {
      plat::DrawOpaqueSpans(block, piece, x, y, map, ClipOf(*destination), span);
    });
  };
  // The colours are made once, before the walk, and serve all the pieces of the frame.
  WalkOnScreen<plat::CopySpan>(*destination, walk, ScreenColours(block));
  return SPR_OK;
}

int Spw_Getz(const void* data, const SprDestination* destination, int frame, int face, SprZone* zone) {
  if (const int result = CheckWorldFrame(data, frame, face); result != SPR_OK) return result;
  if (destination == nullptr || zone == nullptr) return SPR_ERR_ARGUMENT;
  *zone = ZoneOf(WorldRect(CSpriteBlock(data), *destination, frame, face, 0, 0));
  return SPR_OK;
}

int Spw_zonetexture(const void* block, const SprDestination* destination, int frame, int face, SprZone* zone) {
  return Spw_Getz(block, destination, frame, face, zone);
}

int Spw_AffTexture(void* data, const SprDestination* destination, int x, int y, int frame, int face) {
  if (const int result = CheckWorldFrame(data, frame, face); result != SPR_OK) return result;
  if (destination == nullptr || destination->pixels == nullptr || destination->pitch <= 0) return SPR_ERR_ARGUMENT;
  CSpriteBlock block(data);
  const SpriteRect zone = WorldRect(block, *destination, frame, face, x, y);
  // The zone spans all the pieces and is cleared once before the first is drawn; clearing for each
  // piece would erase those drawn before it.
  DrawTexture(block, *destination, zone, [&](const plat::TexelSpan& span) {
    ForEachWorldPiece(block, frame, face, x, y, [&](const SpritePiece& piece, int64_t px, int64_t py, const auto& map) {
      plat::ForEachOpaqueSpan(block, piece, px, py, map, zone, span);
    });
  });
  return SPR_OK;
}

int Spw_Collision(const void* data, const SprPoint* point, int frame, int face) {
  if (CheckWorldFrame(data, frame, face) != SPR_OK || point == nullptr) return 0;
  const CSpriteBlock block(data);
  const SpriteRect pixel{point->x, point->y, int64_t{point->x} + 1, int64_t{point->y} + 1};
  bool hit = false;
  // The map applies here as in drawing, so the point is given in pixels of the panorama's face,
  // not of the file's.
  ForEachWorldPiece(block, frame, face, 0, 0, [&](const SpritePiece& piece, int64_t x, int64_t y, const auto& map) {
    plat::ForEachOpaqueSpan(block, piece, x, y, map, pixel, [&](int64_t, int64_t, const uint8_t*, int64_t) { hit = true; });
  });
  return hit ? 1 : 0;
}

// Does nothing and reports success: `Spw_Aff` draws straight into the destination, so no output is
// waiting.
int Spw_FlushComp(int /*reserved*/) { return SPR_OK; }
