#include "core/ScratchTexture.h"

#include "display/Surface.h"

CScratchTexture::CScratchTexture() : m_memory(std::make_unique<CMipmapSurface>()) {}

CScratchTexture::~CScratchTexture() = default;
