#include "platform/sprite/SpriteLibrary.h"

const char* Spr_ErrorText(int) { return "sprite library not built yet"; }
int Spr_Init(int, const uint8_t*, int) { return SPR_ERR_NOT_READY; }
int Spr_FileFonction(SprOpenCallback, SprReadCallback, SprCloseCallback, void*) { return SPR_ERR_NOT_READY; }
int Spr_Release() { return SPR_OK; }
int Spr_Load(const char*, void*) { return SPR_ERR_NOT_READY; }
int Spr_TexturePal32(void*) { return SPR_ERR_NOT_READY; }
int Spr_TexturePal16(void*) { return SPR_ERR_NOT_READY; }
int Spr_GetNb(const void*) { return 0; }
int Spr_Gett(const void*, int, SprSize*) { return SPR_ERR_NOT_READY; }
int Spr_Getz(const void*, const SprTarget*, int, int, int, SprZone*) { return SPR_ERR_NOT_READY; }
int Spr_zonetexture(const void*, const SprTarget*, int, int, int, SprZone*) { return SPR_ERR_NOT_READY; }
int Spr_Modoff(void*, int, int, int) { return SPR_ERR_NOT_READY; }
int Spr_Aff(void*, const SprTarget*, int, int, int) { return SPR_ERR_NOT_READY; }
int Spr_AffTrs(void*, const SprTarget*, int, int, int, int) { return SPR_ERR_NOT_READY; }
int Spr_AffTexture(void*, const SprTarget*, int, int, int) { return SPR_ERR_NOT_READY; }
int Spr_Collision(const void*, const SprPoint*, int, int, int) { return 0; }
int Spw_Load(const char*, void*) { return SPR_ERR_NOT_READY; }
int Spw_SetFaceSize(int) { return SPR_OK; }
int Spw_Aff(void*, const SprDestination*, int, int) { return SPR_ERR_NOT_READY; }
int Spw_Getz(const void*, const SprDestination*, int, int, SprZone*) { return SPR_ERR_NOT_READY; }
int Spw_zonetexture(const void*, const SprDestination*, int, int, SprZone*) { return SPR_ERR_NOT_READY; }
int Spw_AffTexture(void*, const SprDestination*, int, int, int, int) { return SPR_ERR_NOT_READY; }
int Spw_Collision(const void*, const SprPoint*, int, int) { return 0; }
int Spw_FlushComp(int) { return SPR_OK; }
