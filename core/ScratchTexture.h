#pragma once

#include <memory>
#include <string>

class CDirectDrawSurface;
class CMipmapSurface;

// A square texture the sprite-world figures draw through with the hardware
// renderer; the core keeps one per size from 16 to 256 pixels. Both
// surfaces are built empty; the texture surface is made only while the
// hardware renderer runs.
class CScratchTexture {
 public:
  CScratchTexture();
  ~CScratchTexture();
  CScratchTexture(const CScratchTexture&) = delete;
  CScratchTexture& operator=(const CScratchTexture&) = delete;

  std::string name;
  CDirectDrawSurface& Surface() { return *m_surface; }
  // The copy in memory.
  CMipmapSurface& Memory() { return *m_memory; }

 private:
  std::unique_ptr<CDirectDrawSurface> m_surface;
  std::unique_ptr<CMipmapSurface> m_memory;
};
