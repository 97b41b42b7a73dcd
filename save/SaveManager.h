#pragma once

// The save manager, made by the game's start routine and handed to the core.
// The core asks it for a thumbnail before a level is unloaded; saved games
// come with their own subsystem.
class CSaveManager {
 public:
  virtual ~CSaveManager() = default;
  // Copies the current screen shrunk to thumbnail size.
  virtual void CaptureThumbnail() = 0;
};
