#pragma once

#include <cstdint>

#include "platform/text/CodePage.h"

// Character stepping in the process code page: a character is one byte, or a
// lead byte and its trail byte. Every step stays inside [start, end).

inline bool IsLeadByte(char c) {
  return plat::ProcessCodePage().IsLeadByte(static_cast<uint8_t>(c));
}

// The character after the one at `p`; a lead byte with nothing after it
// before `end` counts as a character of its own.
inline const char* NextChar(const char* p, const char* end) {
  return (IsLeadByte(*p) && p + 1 < end) ? p + 2 : p + 1;
}

// The character before `p`, never before `start`. Bytes that may be lead
// bytes are counted back to a byte that cannot be one; their parity tells
// whether the byte before `p` is a trail byte.
const char* PrevChar(const char* start, const char* p);

// Number of characters in [p, end).
int CountChars(const char* p, const char* end);

// The position `count` characters after `p`, stopping at `end`.
const char* AdvanceChars(const char* p, const char* end, int count);

// The position `count` characters after `p` in a zero-terminated text,
// stopping at its terminator.
const char* AdvanceCharsInString(const char* p, int count);

// Characters from `from` to `to` in a zero-terminated text; negative when
// `to` lies before `from`.
int CharsBetween(const char* from, const char* to);
