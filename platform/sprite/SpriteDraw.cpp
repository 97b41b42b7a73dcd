/*
 * Turns a screen's layout bytes into shifts, losses and masks, and converts a8r8g8b8 colours with
 * them. Colour and Quantised rely on values that FromLayout has accepted.
 */
#include "platform/sprite/SpriteDraw.h"

namespace plat {

namespace {

uint32_t Channel(uint32_t argb, int channel) { return (argb >> (16 - 8 * channel)) & 0xFF; }

// A channel value of `width` bits widened to 8 bits by repeating its bits,
// so that the largest value becomes 255.
uint32_t Widen(uint32_t value, uint32_t width) {
  // A channel with a loss of 8 has no bits; without this return the loop below would never end, as
  // doubling 0 stays 0.
  if (width == 0) return 0;
  uint32_t wide = value << (8 - width);
  // For width 5, value 31 becomes 248, then 248 | 7 = 255.
  for (uint32_t filled = width; filled < 8; filled *= 2) wide |= wide >> filled;
  return wide & 0xFF;
}

}  // namespace

bool SpriteScreen::FromLayout(const uint8_t* layout, SpriteScreen& screen) {
  if (layout == nullptr || layout[0] > 2) return false;
  screen.is32 = layout[0] == 2;
  const uint32_t bits = screen.is32 ? 32 : 16;
  uint32_t channels = 0;
  for (int c = 0; c < 3; ++c) {
    const uint32_t position = layout[1 + 2 * c], loss = layout[2 + 2 * c];
    // Testing loss first keeps the unsigned 8 - loss from wrapping.
    if (loss > 8 || position + (8 - loss) > bits) return false;
    screen.shift[c] = position;
    screen.loss[c] = loss;
    screen.max[c] = (1u << (8 - loss)) - 1;
    channels |= screen.max[c] << position;
  }
  screen.fill = screen.is32 ? ~channels : 0;
  return true;
}

uint32_t SpriteScreen::Colour(uint32_t argb) const {
  uint32_t pixel = fill;
  // With loss 3 and shift 11, a red of 255 becomes 31 and lands as 0xF800.
  for (int c = 0; c < 3; ++c) pixel |= (Channel(argb, c) >> loss[c]) << shift[c];
  return pixel;
}

uint32_t SpriteScreen::Quantised(uint32_t argb) const {
  uint32_t texel = 0xFF000000;
  for (int c = 0; c < 3; ++c) {
    texel |= Widen(Channel(argb, c) >> loss[c], 8 - loss[c]) << (16 - 8 * c);
  }
  return texel;
}

}  // namespace plat
