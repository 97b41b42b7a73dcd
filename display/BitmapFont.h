#pragma once

#include <cstdint>
#include <string>

// The process-wide fixed bitmap font of DrawString: 256 glyphs of 16 rows,
// one byte per row with bit 7 the leftmost of 8 columns, drawn in cells of
// 10 x 16 pixels unless SetBitmapFont says otherwise.
constexpr int BITMAP_FONT_BYTES = 4096;
constexpr int BITMAP_GLYPH_ROWS = 16;

// Copies 4,096 bytes of glyphs and sets the cell size; the cell height is
// held to the 16 rows a glyph has.
void SetBitmapFont(const char* glyphs, int cellWidth, int cellHeight);
// Reads 4,096 bytes of a font file into `glyphs`. A file that cannot be
// opened, or is shorter, leaves `glyphs` untouched and gives false.
bool LoadBitmapFont(const std::string& path, char* glyphs);

const uint8_t* BitmapFontGlyphs();
int BitmapFontCellWidth();
int BitmapFontCellHeight();
