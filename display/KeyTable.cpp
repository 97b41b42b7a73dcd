/*
 * Builds the lookup tables between key ids, names, scan codes and virtual keys from a single list
 * of rows. The constructor fills the forward tables first and then inverts them, so the reverse
 * tables depend on the forward ones being complete. The result is built once, on first use, and
 * then shared read-only through KeyTables, whose arrays the input dispatch points into directly.
 */
#include "display/KeyTable.h"

namespace {

// A row does not store its key id: the id is the row's position plus one. Inserting, removing or
// reordering rows therefore renumbers every key after the change.
struct KeyRow {
  const char* name;
  uint8_t scanCode;
  uint8_t virtualKey;
};

// Rows with this value all land on entry 0xFF of virtualKeyToKey, where the last of them, "sysrq"
// (id 106), remains.
constexpr uint8_t kNoVirtualKey = 0xFF;

// Key ids 1 to 123 in order: name, scan code, Windows virtual key. Names are
// the script-visible ones, "numapdDecimal" included.
constexpr KeyRow kKeys[kKeyCount - 1] = {
    {"escape", 0x01, 0x1B},
    {"one", 0x02, 0x31},
    {"two", 0x03, 0x32},
    {"three", 0x04, 0x33},
    {"four", 0x05, 0x34},
    {"five", 0x06, 0x35},
    {"six", 0x07, 0x36},
    {"seven", 0x08, 0x37},
    {"eight", 0x09, 0x38},
    {"nine", 0x0A, 0x39},
    {"zero", 0x0B, 0x30},
    {"minus", 0x0C, kNoVirtualKey},
    {"equals", 0x0D, kNoVirtualKey},
    {"backspace", 0x0E, 0x08},
    {"tab", 0x0F, 0x09},
    {"q", 0x10, 0x51},
    {"w", 0x11, 0x57},
    {"e", 0x12, 0x45},
    {"r", 0x13, 0x52},
    {"t", 0x14, 0x54},
    {"y", 0x15, 0x59},
    {"u", 0x16, 0x55},
    {"i", 0x17, 0x49},
    {"o", 0x18, 0x4F},
    {"p", 0x19, 0x50},
    {"leftBracket", 0x1A, kNoVirtualKey},
    {"rightBracket", 0x1B, kNoVirtualKey},
    {"enter", 0x1C, 0x0D},
    {"leftControl", 0x1D, 0xA2},
    {"a", 0x1E, 0x41},
    {"s", 0x1F, 0x53},
    {"d", 0x20, 0x44},
    {"f", 0x21, 0x46},
    {"g", 0x22, 0x47},
    {"h", 0x23, 0x48},
    {"j", 0x24, 0x4A},
    {"k", 0x25, 0x4B},
    {"l", 0x26, 0x4C},
    {"semicolon", 0x27, kNoVirtualKey},
    {"apostrophe", 0x28, kNoVirtualKey},
    {"grave", 0x29, kNoVirtualKey},
    {"leftShift", 0x2A, 0xA0},
    {"backslash", 0x2B, kNoVirtualKey},
    {"z", 0x2C, 0x5A},
    {"x", 0x2D, 0x58},
    {"c", 0x2E, 0x43},
    {"v", 0x2F, 0x56},
    {"b", 0x30, 0x42},
    {"n", 0x31, 0x4E},
    {"m", 0x32, 0x4D},
    {"comma", 0x33, kNoVirtualKey},
    {"period", 0x34, kNoVirtualKey},
    {"slash", 0x35, kNoVirtualKey},
    {"rightShift", 0x36, 0xA1},
    {"numpadMultiply", 0x37, 0x6A},
    {"leftAlt", 0x38, 0xA4},
    {"space", 0x39, 0x20},
    {"capital", 0x3A, 0x14},
    {"f1", 0x3B, 0x70},
    {"f2", 0x3C, 0x71},
    {"f3", 0x3D, 0x72},
    {"f4", 0x3E, 0x73},
    {"f5", 0x3F, 0x74},
    {"f6", 0x40, 0x75},
    {"f7", 0x41, 0x76},
    {"f8", 0x42, 0x77},
    {"f9", 0x43, 0x78},
    {"f10", 0x44, 0x79},
    {"numLock", 0x45, 0x90},
    {"scrollLock", 0x46, 0x91},
    {"numpadSeven", 0x47, 0x67},
    {"numpadEight", 0x48, 0x68},
    {"numpadNine", 0x49, 0x69},
    {"numpadSubtract", 0x4A, 0x6D},
    {"numpadFour", 0x4B, 0x64},
    {"numpadFive", 0x4C, 0x65},
    {"numpadSix", 0x4D, 0x66},
    {"numpadAdd", 0x4E, 0x6B},
    {"numpadOne", 0x4F, 0x61},
    {"numpadTwo", 0x50, 0x62},
    {"numpadThree", 0x51, 0x63},
    {"numpadZero", 0x52, 0x60},
    {"numapdDecimal", 0x53, 0x6E},
    {"f11", 0x57, 0x7A},
    {"f12", 0x58, 0x7B},
    {"f13", 0x64, 0x7C},
    {"f14", 0x65, 0x7D},
    {"f15", 0x66, 0x7E},
    {"kana", 0x70, kNoVirtualKey},
    {"convert", 0x79, kNoVirtualKey},
    {"noConvert", 0x7B, kNoVirtualKey},
    {"yen", 0x7D, kNoVirtualKey},
    {"numpadEquals", 0x8D, kNoVirtualKey},
    {"circumflex", 0x90, kNoVirtualKey},
    {"at", 0x91, kNoVirtualKey},
    {"colon", 0x92, kNoVirtualKey},
    {"underline", 0x93, kNoVirtualKey},
    {"kanji", 0x94, kNoVirtualKey},
    {"stop", 0x95, kNoVirtualKey},
    {"ax", 0x96, kNoVirtualKey},
    {"unlabeled", 0x97, kNoVirtualKey},
    {"numpadEnter", 0x9C, 0x6C},
    {"rightControl", 0x9D, 0xA3},
    {"numpadComma", 0xB3, 0x6E},
    {"numpadDivide", 0xB5, 0x6F},
    {"sysrq", 0xB7, kNoVirtualKey},
    {"rightAlt", 0xB8, 0xA5},
    {"home", 0xC7, 0x24},
    {"up", 0xC8, 0x26},
    {"pageUp", 0xC9, 0x21},
    {"left", 0xCB, 0x25},
    {"right", 0xCD, 0x27},
    {"end", 0xCF, 0x23},
    {"down", 0xD0, 0x28},
    {"pageDown", 0xD1, 0x22},
    {"insert", 0xD2, 0x2D},
    {"erase", 0xD3, 0x2E},
    {"leftWindows", 0xDB, 0x5B},
    {"rightWindows", 0xDC, 0x5C},
    {"appMenu", 0xDD, 0x5D},
    {"control", 0x1D, 0x11},
    {"alt", 0x38, 0x12},
    {"shift", 0x2A, 0x10},
};

}  // namespace

// Id 0 has no row, so its forward entries keep their initial 0 and it gets no name.
CKeyTables::CKeyTables() {
  for (int id = 1; id < kKeyCount; ++id) {
    const KeyRow& row = kKeys[id - 1];
    keyToScanCode[id] = row.scanCode;
    keyToVirtualKey[id] = row.virtualKey;
    names.emplace(id, row.name);
    // emplace keeps the first entry for a name already present, so a repeated name would leave the
    // later key unreachable by name; the names must stay distinct.
    ids.emplace(row.name, id);
  }
  // Written in id order, so that a later id wins a code several ids share:
  // the generic control, alt and shift keys take their left keys' codes.
  for (int id = 0; id < kKeyCount; ++id) {
    // Scan code 0x1D is written by leftControl (id 29) and again by control (id 121), so it reads
    // back as 121. Going from id to code and back thus need not return the same id. Codes that no
    // row uses stay 0, no key.
    scanCodeToKey[keyToScanCode[id]] = static_cast<uint8_t>(id);
    // Left and generic keys have different virtual keys, so here 0xA2 gives 29 and 0x11 gives 121.
    // Virtual key 0x6E is shared, and numpadComma (id 104) wins it over numapdDecimal (id 83).
    virtualKeyToKey[keyToVirtualKey[id]] = static_cast<uint8_t>(id);
  }
}

// The tables are a local static so that initialisers of globals in other source files, such as
// KeyCodeOf, can call this whatever the initialisation order. The object never moves, so pointers
// into its arrays stay valid while the program runs.
const CKeyTables& KeyTables() {
  static const CKeyTables tables;
  return tables;
}
