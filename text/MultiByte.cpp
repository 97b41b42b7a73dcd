/*
 * Steps over and counts one-byte and two-byte characters, scanning back over lead-byte values
 * where a backward step needs it.
 */
#include "text/MultiByte.h"

const char* PrevChar(const char* start, const char* p) {
  if (p <= start) return start;
  const char* q = p - 1;
  if (!plat::ProcessCodePage().IsDoubleByte()) return q;
  // For bytes A L L x, L being a lead value and p just after x, the scan covers two: they pair
  // with each other and x stands alone.
  const char* scan = q;
  while (scan > start && IsLeadByte(scan[-1])) --scan;
  // An odd number of lead-byte values right before p - 1 means the last of
  // them pairs with p - 1.
  return ((q - scan) & 1) ? q - 1 : q;
}

int CountChars(const char* p, const char* end) {
  int count = 0;
  for (; p < end; p = NextChar(p, end)) ++count;
  return count;
}

const char* AdvanceChars(const char* p, const char* end, int count) {
  for (; count > 0 && p < end; --count) p = NextChar(p, end);
  return p;
}

const char* AdvanceCharsInString(const char* p, int count) {
  // Testing p[1] keeps a step from jumping over the terminator.
  for (; count > 0 && *p != 0; --count) p += (IsLeadByte(*p) && p[1] != 0) ? 2 : 1;
  return p;
}

int CharsBetween(const char* from, const char* to) {
  if (to < from) return -CharsBetween(to, from);
  int count = 0;
  for (const char* p = from; p < to; ++count) p += (IsLeadByte(*p) && p + 1 < to) ? 2 : 1;
  return count;
}
