#pragma once

#include <cstdint>

// The keyboard scan codes the engine, the game and their tests name: the set
// the key tables and the input layer use (0xE0-prefixed keys carry bit 7).
inline constexpr uint8_t kScanEscape = 0x01;
inline constexpr uint8_t kScanTab = 0x0F;
inline constexpr uint8_t kScanE = 0x12;
inline constexpr uint8_t kScanJ = 0x24;
inline constexpr uint8_t kScanReturn = 0x1C;
inline constexpr uint8_t kScanA = 0x1E;
inline constexpr uint8_t kScanS = 0x1F;
inline constexpr uint8_t kScanD = 0x20;
inline constexpr uint8_t kScanB = 0x30;
inline constexpr uint8_t kScanM = 0x32;
inline constexpr uint8_t kScanLeftAlt = 0x38;
inline constexpr uint8_t kScanSpace = 0x39;
inline constexpr uint8_t kScanF1 = 0x3B;
inline constexpr uint8_t kScanF4 = 0x3E;
inline constexpr uint8_t kScanRightAlt = 0xB8;
inline constexpr uint8_t kScanDown = 0xD0;
