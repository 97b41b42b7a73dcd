#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

// The keyboard vocabulary: key ids 1 to 123 (0 is no key), their names,
// their scan codes and their Windows virtual keys, with the reverse tables.
constexpr int kKeyCount = 124;

struct CKeyTables {
  CKeyTables();

  std::array<uint8_t, kKeyCount> keyToScanCode{};
  std::array<uint8_t, kKeyCount> keyToVirtualKey{};  // 0xFF: the key has none
  std::array<uint8_t, 256> scanCodeToKey{};
  std::array<uint8_t, 256> virtualKeyToKey{};
  std::map<int, std::string> names;
  std::map<std::string, int> ids;  // case-sensitive
};

const CKeyTables& KeyTables();
