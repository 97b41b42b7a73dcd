/*
 * Makes and deletes the two surfaces here, where their classes are complete, as unique_ptr
 * requires.
 */
#include "core/ScratchTexture.h"

#include "display/DirectDrawSurface.h"
#include "display/Surface.h"

CScratchTexture::CScratchTexture()
    : m_surface(std::make_unique<CDirectDrawSurface>()), m_memory(std::make_unique<CMipmapSurface>()) {}

CScratchTexture::~CScratchTexture() = default;
