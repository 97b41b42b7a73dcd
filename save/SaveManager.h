#pragma once

class CSurface;

// The save manager, made by the game's start routine and handed to the core.
// The core asks it for a thumbnail before a level is unloaded; saved games
// come with their own subsystem.
class CSaveManager {
 public:
  virtual ~CSaveManager() = default;
  // Copies the current screen shrunk to thumbnail size.
  virtual void CaptureThumbnail() = 0;
  // Draws the selected saved game's thumbnail with its top-left corner at
  // (x, y); nothing while none is selected.
  virtual void DrawThumbnail(int /*x*/, int /*y*/, CSurface* /*surface*/) {}
  // Thumbnails are a quarter of the screen each way.
  static constexpr int kThumbnailDivisor = 4;
};
