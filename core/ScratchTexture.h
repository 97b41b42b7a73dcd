#pragma once

#include <memory>
#include <string>

class CMipmapSurface;

// A square texture the sprite object draws through with the hardware
// renderer; the core keeps one per size from 16 to 256 pixels.
class CScratchTexture {
 public:
  CScratchTexture();
  ~CScratchTexture();
  CScratchTexture(const CScratchTexture&) = delete;
  CScratchTexture& operator=(const CScratchTexture&) = delete;

  std::string name;
  // The copy in memory; built empty.
  CMipmapSurface& Memory() { return *m_memory; }

 private:
  std::unique_ptr<CMipmapSurface> m_memory;
};
