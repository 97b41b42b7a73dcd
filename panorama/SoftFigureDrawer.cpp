/*
 * Handles a figure's sprite block on each visible panorama face: Draw paints it into the face
 * surface, and MarkDirtyTiles records the area it covers in the face's tile mask. Both take their
 * clip from FaceClip, so the marks follow the same limits as the painting.
 */
#include "panorama/SoftFigureDrawer.h"

#include "display/Surface.h"

void CSoftFigureDrawer::Draw(uint8_t* block, CWarpItem& panorama, uint32_t frame) {
  ForEachVisibleFace(panorama, [&](int face, const FaceVisibility& visibility) {
    CSurface* surface = CWarpItem::FaceSet().GetFace(face);
    if (surface == nullptr) return;
    CSurfaceLock lock(*surface, SURFACE_LOCK_WRITE);
    // Checked after locking, and the lock object still goes out of scope on this return.
    if (surface->pixels == nullptr) return;
    SprDestination target = FaceClip(visibility, int(surface->width), int(surface->height));
    target.pixels = surface->pixels;
    target.pitch = int32_t(surface->pitch);
    Spw_Aff(block, &target, int(frame), face);
  });
}

void CSoftFigureDrawer::MarkDirtyTiles(const uint8_t* block, CWarpItem& panorama, uint32_t frame) {
  ForEachVisibleFace(panorama, [&](int face, const FaceVisibility& visibility) {
    const CSurface* surface = CWarpItem::FaceSet().GetFace(face);
    if (surface == nullptr) return;
    const SprDestination clip = FaceClip(visibility, int(surface->width), int(surface->height));
    SprZone zone{};
    Spw_Getz(block, &clip, int(frame), face, &zone);
    // An empty zone would put the last column or row before the first.
    if (zone.width == 0 || zone.height == 0) return;
    // The corners are inclusive: x 16 with width 32 ends at 47.
    panorama.GetTileMasks()[face].MarkRect(CRect(zone.x, zone.y, zone.x + zone.width - 1, zone.y + zone.height - 1));
  });
}
