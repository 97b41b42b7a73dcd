#include "files/Lzss.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "base/ByteReader.h"

namespace {

constexpr int kWindowMask = kLzssWindowSize - 1;
constexpr int kRoot = kLzssWindowSize;
// The longest token (copy: 1 + 10 + 4 bits).
constexpr int kLongestToken = 15;
// More free bits than an end token needs: the end token fits in the last
// word, and the decoder never loads a word after it.
constexpr int kEndTokenBits = 11;

// Minus INT_MIN has no int; such a header is cut to the largest length.
int StoredLength(int32_t header) { return header == INT_MIN ? INT_MAX : (header < 0 ? -header : header); }

// Copies `count` bytes from window position `source` to `out` and to the
// window at `write` (the two may overlap: a match repeats its own output).
// Returns the source position after the copy; `write` advances in place.
inline int CopyFromWindow(uint8_t* window, int source, int& write, uint8_t* out, int count) {
  for (int i = 0; i < count; ++i) {
    const uint8_t b = window[source];
    window[write] = b;
    out[i] = b;
    source = (source + 1) & kWindowMask;
    write = (write + 1) & kWindowMask;
  }
  return source;
}

// Copies `count` (Piece to 2 x Piece) bytes in two pieces that overlap in
// the middle; no byte outside the range is touched.
template <int Piece>
inline void CopyTwoPieces(uint8_t* to, const uint8_t* from, int count) {
  uint8_t head[Piece], tail[Piece];
  std::memcpy(head, from, Piece);
  std::memcpy(tail, from + count - Piece, Piece);
  std::memcpy(to, head, Piece);
  std::memcpy(to + count - Piece, tail, Piece);
}

// Copies `count` bytes to `to` from `distance` bytes before it. A copy
// closer than its length repeats its own output, so it goes in pieces no
// longer than the distance; the last piece ends exactly at `count`, so no
// byte past the copy is touched.
template <int Piece>
inline void CopyInPieces(uint8_t* to, int distance, int count) {
  int i = 0;
  for (; i + Piece < count; i += Piece) std::memcpy(to + i, to + i - distance, Piece);
  std::memcpy(to + count - Piece, to + count - Piece - distance, Piece);
}

// The Period bytes before `to`, in the low bytes of a word.
template <int Period>
inline uint32_t LoadPeriod(const uint8_t* to) {
  uint32_t seed = 0;
  std::memcpy(&seed, to - Period, Period);
  return seed;
}

// Eight bytes of the pattern that repeats `seed` (Period bytes), from byte
// `offset` of the pattern on.
template <int Period>
inline uint64_t PatternAt(uint32_t seed, int offset) {
  constexpr uint32_t kMask = (1u << (8 * Period)) - 1;
  const int phase = offset % Period;
  const uint32_t turned = Period == 1 ? seed : (seed >> (8 * phase) | seed << (8 * (Period - phase))) & kMask;
  // Period copies of the seed a Period of bytes apart, cut at eight bytes.
  constexpr uint64_t kSpread = Period == 1 ? 0x0101010101010101u : Period == 2 ? 0x0001000100010001u : 0x0001000001000001u;
  return uint64_t(turned) * kSpread;
}

template <int Piece>
inline void StorePiece(uint8_t* to, uint64_t pattern) {
  std::memcpy(to, &pattern, Piece);
}

// A copy from 1, 2 or 3 bytes back repeats those bytes: `count` (1 to the
// longest match) bytes of that pattern, stored in two pieces that overlap in
// the middle, each at its own place in the pattern. No byte past the copy is
// touched.
template <int Period>
inline void FillPattern(uint8_t* to, int count) {
  const uint32_t seed = LoadPeriod<Period>(to);
  if (count >= 16) {
    StorePiece<8>(to, PatternAt<Period>(seed, 0));
    StorePiece<8>(to + 8, PatternAt<Period>(seed, 8));
    if (count > 16) StorePiece<1>(to + 16, PatternAt<Period>(seed, 16));
  } else if (count >= 8) {
    StorePiece<8>(to, PatternAt<Period>(seed, 0));
    StorePiece<8>(to + count - 8, PatternAt<Period>(seed, count - 8));
  } else if (count >= 4) {
    StorePiece<4>(to, PatternAt<Period>(seed, 0));
    StorePiece<4>(to + count - 4, PatternAt<Period>(seed, count - 4));
  } else if (count >= 2) {
    StorePiece<2>(to, PatternAt<Period>(seed, 0));
    StorePiece<2>(to + count - 2, PatternAt<Period>(seed, count - 2));
  } else {
    StorePiece<1>(to, PatternAt<Period>(seed, 0));
  }
}

// `count` is at least 1 and at most the longest match.
inline void CopyMatch(uint8_t* to, int distance, int count) {
  if (distance >= count) {
    const uint8_t* from = to - distance;
    if (count > 16) {
      CopyTwoPieces<16>(to, from, count);
    } else if (count >= 8) {
      CopyTwoPieces<8>(to, from, count);
    } else if (count >= 4) {
      CopyTwoPieces<4>(to, from, count);
    } else if (count >= 2) {
      CopyTwoPieces<2>(to, from, count);
    } else {
      to[0] = from[0];  // a copy cut short by the end of a read
    }
  } else if (distance >= 8) {
    CopyInPieces<8>(to, distance, count);
  } else if (distance >= 4) {
    CopyInPieces<4>(to, distance, count);
  } else if (distance == 1) {
    FillPattern<1>(to, count);
  } else if (distance == 2) {
    FillPattern<2>(to, count);
  } else {
    FillPattern<3>(to, count);
  }
}

// Brings the window up to date with `produced` bytes of output written from
// window position `write` on (only the last kilobyte can still be reached)
// and returns the position after them.
int KeepInWindow(uint8_t* window, int write, const uint8_t* out, int produced) {
  const int kept = std::min(produced, kLzssWindowSize);
  const int at = (write + produced - kept) & kWindowMask;
  const uint8_t* const from = out + produced - kept;
  if (kept <= kLzssMaxMatch) {
    // Small reads (a byte at a time through a stream) skip the library calls.
    for (int i = 0; i < kept; ++i) window[(at + i) & kWindowMask] = from[i];
  } else {
    const int first = std::min(kept, kLzssWindowSize - at);
    std::memcpy(window + at, from, size_t(first));
    std::memcpy(window, from + first, size_t(kept - first));
  }
  return (write + produced) & kWindowMask;
}

}  // namespace

CLzssCodec::~CLzssCodec() { Release(); }

int CLzssCodec::Init(int check) {
  if (check != kLzssCheckNumber) return kLzssBadCheck;
  Release();
  // The encoder mirrors the window's first bytes behind its end, so that a
  // string compare never wraps.
  m_window = new (std::nothrow) uint8_t[kLzssWindowSize + kLzssMaxMatch]();
  if (!m_window) return kLzssNoMemory;
  try {
    m_tree.assign(kLzssWindowSize + 1, Node{0, 0, 0});
  } catch (const std::bad_alloc&) {
    Release();
    return kLzssNoMemory;
  }
  return kLzssOk;
}

void CLzssCodec::Release() {
  delete[] m_window;
  m_window = nullptr;
  m_tree.clear();
  m_tree.shrink_to_fit();
}

int CLzssCodec::SetCallbacks(LzssBufferCallback buffer, LzssSeekCallback seek, int bufferSize, void* user) {
  if (bufferSize < kLzssMaxMatch) return kLzssBufferTooSmall;
  m_bufferCallback = buffer;
  m_seekCallback = seek;
  m_bufferSize = bufferSize;
  m_user = user;
  return kLzssOk;
}

int CLzssCodec::Open(int mode) {
  if (m_open) return kLzssNotOpen;
  m_length = 0;
  if (!m_bufferCallback) return kLzssNoCallback;
  if (mode == kLzssCompress) {
    m_mode = kLzssCompress;
    m_open = true;
    m_word = 0;
    m_bitsFree = 32;
    m_writePos = 1;
    m_coded = 0;
    m_matchLength = 0;
    m_lookahead = 0;
    m_pendingSteps = 0;
    m_space = 0;
    m_outBytes = 0;
    m_outBuffer = nullptr;
    m_started = false;
    m_position = 0;
    return kLzssOk;
  }
  if (mode != kLzssDecode) return kLzssOk;
  int available = 0;
  uint8_t* buffer = m_bufferCallback(m_bufferSize, available, m_user);
  if (!buffer || available < 4) return kLzssBufferFailed;
  const int32_t header = int32_t(LoadLe32(buffer));
  StartDecoding(buffer + 4, available - 4);
  m_mode = header < 0 ? kLzssReadStored : kLzssDecode;
  m_length = StoredLength(header);
  m_open = true;
  return m_length;
}

void CLzssCodec::StartDecoding(const uint8_t* input, int available) {
  m_input = input;
  m_inputLeft = available;
  m_bits = 0;
  m_bitCount = 0;
  m_writePos = 1;
  m_copyLeft = -1;
  m_ended = false;
  m_truncated = false;
  m_callbackFailed = false;
  m_position = 0;
}

// Fetches the next piece of the source; false at its end or on failure.
bool CLzssCodec::Refill() {
  if (!m_bufferCallback) return false;
  int available = 0;
  uint8_t* buffer = m_bufferCallback(m_bufferSize, available, m_user);
  if (!buffer) {
    m_callbackFailed = true;
    return false;
  }
  m_input = buffer;
  m_inputLeft = std::max(available, 0);
  return m_inputLeft > 0;
}

// Loads whole words until `bits` are available; false when the source ends
// first (the bits already loaded stay usable).
bool CLzssCodec::TopUp(int bits) {
  while (m_bitCount < bits) {
    if (m_inputLeft < 4) {
      // A valid source is a run of whole words, so a ragged tail is the
      // end of the data, never the start of a word continued later.
      if (!Refill()) return false;
      continue;
    }
    m_bits |= uint64_t(LoadLe32(m_input)) << (32 - m_bitCount);
    m_input += 4;
    m_inputLeft -= 4;
    m_bitCount += 32;
  }
  return true;
}

int CLzssCodec::DecodeTokens(uint8_t* out, int count) {
  int pending = 0;
  if (m_copyLeft > 0) {
    // The rest of a copy the previous read cut short.
    pending = std::min(m_copyLeft, count);
    m_copySource = CopyFromWindow(m_window, m_copySource, m_writePos, out, pending);
    m_copyLeft -= pending;
  }
  if (pending == count || m_ended || m_truncated) return pending;
  return pending + DecodeFresh(out + pending, count - pending);
}

// The bit reservoir, the input and the output position live in locals for
// the loop: a byte store through `out` may alias any member, which would
// send them through memory on every token. Copies read the output itself;
// the window is read only for the first kilobyte and brought up to date on
// exit, so each byte is written once.
int CLzssCodec::DecodeFresh(uint8_t* out, int count) {
  const uint8_t* const window = m_window;
  const int start = m_writePos;
  uint64_t bits = m_bits;
  int bitCount = m_bitCount;
  const uint8_t* input = m_input;
  int inputLeft = m_inputLeft;
  int produced = 0;
  while (produced < count) {
    if (bitCount < kLongestToken) {
      if (inputLeft >= 4) {
        bits |= uint64_t(LoadLe32(input)) << (32 - bitCount);
        input += 4;
        inputLeft -= 4;
        bitCount += 32;
      } else {
        m_bits = bits;
        m_bitCount = bitCount;
        m_input = input;
        m_inputLeft = inputLeft;
        TopUp(kLongestToken);
        bits = m_bits;
        bitCount = m_bitCount;
        input = m_input;
        inputLeft = m_inputLeft;
      }
    }
    // The data ends with an end token: running out of bits before it, or
    // meeting it before the header's length, means the stream is short.
    if (bitCount < 9) {
      m_truncated = true;
      break;
    }
    if (bits >> 63) {
      out[produced++] = uint8_t(bits >> 55);
      bits <<= 9;
      bitCount -= 9;
      continue;
    }
    if (bitCount < 11) {
      m_truncated = true;
      break;
    }
    const int source = int(bits >> 53) & kWindowMask;
    if (source == 0) {
      m_ended = true;
      m_truncated = true;
      break;
    }
    if (bitCount < kLongestToken) {
      m_truncated = true;
      break;
    }
    const int length = int(bits >> 49 & 15) + 2;
    bits <<= kLongestToken;
    bitCount -= kLongestToken;
    // Window position `source` lies `distance` (1 to 1,024) bytes back.
    const int distance = ((start + produced - source - 1) & kWindowMask) + 1;
    const int n = std::min(length, count - produced);
    if (distance <= produced) {
      CopyMatch(out + produced, distance, n);
    } else {
      for (int i = produced; i < produced + n; ++i)
        out[i] = i >= distance ? out[i - distance] : window[(start + i - distance) & kWindowMask];
    }
    produced += n;
    if (n < length) {
      m_copyLeft = length - n;
      m_copySource = (source + n) & kWindowMask;
    }
  }
  m_bits = bits;
  m_bitCount = bitCount;
  m_input = input;
  m_inputLeft = inputLeft;
  m_writePos = KeepInWindow(m_window, start, out, produced);
  return produced;
}

int CLzssCodec::CopyStored(uint8_t* out, int count) {
  int produced = 0;
  while (produced < count) {
    if (m_inputLeft == 0 && !Refill()) {
      m_truncated = true;
      break;
    }
    const int n = std::min(m_inputLeft, count - produced);
    std::memcpy(out + produced, m_input, size_t(n));
    m_input += n;
    m_inputLeft -= n;
    produced += n;
  }
  return produced;
}

// Produces at most what is left of the data; the position counts it.
int CLzssCodec::Deliver(uint8_t* out, int count) {
  count = std::min(count, m_length - m_position);
  const int produced = m_mode == kLzssDecode ? DecodeTokens(out, count) : CopyStored(out, count);
  m_position += produced;
  return produced;
}

int CLzssCodec::Read(uint8_t* buffer, int count) {
  if (m_mode == kLzssCompress || m_mode == kLzssWriteStored) return kLzssNotReadable;
  if (!m_open) return kLzssNotOpen;
  if (count <= 0) return 0;
  const int produced = Deliver(buffer, count);
  if (m_callbackFailed) {
    m_callbackFailed = false;
    return kLzssBufferFailed;
  }
  return count - produced;
}

int CLzssCodec::Skip(int distance) {
  uint8_t scratch[kLzssWindowSize];
  while (distance > 0) {
    const int produced = Deliver(scratch, std::min(distance, kLzssWindowSize));
    if (produced == 0) break;
    distance -= produced;
  }
  if (m_callbackFailed) {
    m_callbackFailed = false;
    return kLzssBufferFailed;
  }
  return kLzssOk;
}

int CLzssCodec::Seek(int offset, int origin) {
  if (m_mode == kLzssCompress || m_mode == kLzssWriteStored) return kLzssNotReadable;
  if (!m_open) return kLzssNotOpen;
  int64_t distance;
  switch (origin) {
    case 0: distance = int64_t(offset) - m_position; break;
    case 1: distance = offset; break;
    case 2: distance = int64_t(m_length) - offset - m_position; break;
    default: return m_position;
  }
  if (distance < 0) {
    if (!m_seekCallback) return kLzssNoCallback;
    const int64_t target = std::max<int64_t>(0, m_position + distance);
    m_seekCallback(0, m_user);
    m_open = false;
    const int opened = Open(kLzssDecode);
    if (opened < 0) return opened;
    distance = target;
  }
  const int skipped = Skip(int(std::min<int64_t>(distance, INT_MAX)));
  return skipped < 0 ? skipped : m_position;
}

int CLzssCodec::Tell() const { return m_open ? m_position : kLzssNotOpen; }

int CLzssCodec::Write(const uint8_t* data, int count) {
  if (m_mode == kLzssDecode || m_mode == kLzssReadStored) return kLzssNotWritable;
  if (!m_open) return kLzssNotOpen;
  if (count <= 0) return m_coded;
  // Short data costs more coded than stored: the header says which.
  if (!m_started && count < kLzssMaxMatch) m_mode = kLzssWriteStored;
  const int total = count;
  if (m_mode == kLzssWriteStored) {
    if (!m_started) {
      const int r = EnsureSpace();
      if (r < 0) return r;
      m_outBytes += 4;
      m_space -= 4;
      m_coded = 4;
      m_started = true;
    }
    while (count > 0) {
      if (m_space == 0) {
        const int r = HandOver();
        if (r < 0) return r;
      }
      const int n = std::min(m_space, count);
      std::memcpy(m_outBuffer + m_outBytes, data, size_t(n));
      m_outBytes += n;
      m_space -= n;
      m_coded += n;
      data += n;
      count -= n;
      m_position += n;
    }
    return m_coded;
  }
  if (!m_started) {
    const int r = EnsureSpace();
    if (r < 0) return r;
    StartEncoding(data, count);
  }
  const int r = EncodeTokens(data, count, false);
  if (r < 0) return r;
  m_position += total;
  return m_coded;
}

int CLzssCodec::Close() {
  if (!m_open) return kLzssNotOpen;
  m_open = false;
  if (m_mode == kLzssDecode || m_mode == kLzssReadStored) return kLzssOk;
  if (m_mode == kLzssCompress) {
    if (!m_started) {
      const int r = EnsureSpace();
      if (r < 0) return r;
      const uint8_t* none = nullptr;
      int zero = 0;
      StartEncoding(none, zero);
    }
    const uint8_t* none = nullptr;
    int zero = 0;
    int r = EncodeTokens(none, zero, true);
    if (r >= 0) r = FinishBits();
    if (r < 0) return r;
  }
  if (!m_seekCallback) return kLzssNoCallback;
  const int r = HandOver();
  if (r < 0) return r;
  StoreLe32(m_outBuffer, uint32_t(m_mode == kLzssCompress ? m_position : -m_position));
  m_seekCallback(0, m_user);
  int unused = 0;
  if (!m_bufferCallback(4, unused, m_user)) return kLzssBufferFailed;
  return m_mode == kLzssCompress ? m_coded : m_position;
}

// Encoder ---------------------------------------------------------------

void CLzssCodec::StartEncoding(const uint8_t*& data, int& count) {
  m_outBytes += 4;
  m_space -= 4;
  m_coded = 4;
  m_word = 0;
  m_bitsFree = 32;
  m_pendingSteps = 0;
  m_writePos = 1;
  ResetTree();
  const int n = std::min(count, kLzssMaxMatch);
  if (n > 0) {
    std::memcpy(m_window + 1, data, size_t(n));
    std::memcpy(m_window + kLzssWindowSize + 1, data, size_t(std::min(n, kLzssMaxMatch - 1)));
  }
  data += n;
  count -= n;
  m_lookahead = n;
  InsertNode(1);
  m_matchLength = 0;
  m_started = true;
}

int CLzssCodec::EncodeTokens(const uint8_t*& data, int& count, bool flushing) {
  for (;;) {
    if (m_pendingSteps == 0) {
      if (m_lookahead == 0 || (!flushing && count == 0)) return kLzssOk;
      const int r = EnsureSpace();
      if (r < 0) return r;
      m_pendingSteps = EmitToken();
    }
    while (m_pendingSteps > 0) {
      const int ahead = (m_writePos + kLzssMaxMatch) & kWindowMask;
      if (count == 0 && !flushing) return kLzssOk;
      RemoveNode(ahead);
      if (count > 0) {
        m_window[ahead] = *data;
        if (ahead < kLzssMaxMatch) m_window[kLzssWindowSize + ahead] = *data;
        ++data;
        --count;
      } else {
        --m_lookahead;
      }
      m_writePos = (m_writePos + 1) & kWindowMask;
      InsertNode(m_writePos);
      --m_pendingSteps;
    }
  }
}

int CLzssCodec::EmitToken() {
  const int length = std::min(m_matchLength, m_lookahead);
  if (length <= 1) {
    PutBits(0x100u | m_window[m_writePos], 9);
    return 1;
  }
  PutBits(uint32_t(m_matchPosition) << 4 | uint32_t(length - 2), 15);
  return length;
}

void CLzssCodec::PutBits(uint32_t value, int count) {
  if (count < m_bitsFree) {
    m_word |= value << (m_bitsFree - count);
    m_bitsFree -= count;
    return;
  }
  const int rest = count - m_bitsFree;
  m_word |= value >> rest;
  PutWord(m_word);
  m_word = rest ? value << (32 - rest) : 0;
  m_bitsFree = 32 - rest;
}

void CLzssCodec::PutWord(uint32_t word) {
  StoreLe32(m_outBuffer + m_outBytes, word);
  m_outBytes += 4;
  m_space -= 4;
  m_coded += 4;
}

int CLzssCodec::EnsureSpace() { return m_space < 4 ? HandOver() : kLzssOk; }

int CLzssCodec::HandOver() {
  if (!m_bufferCallback) return kLzssNoCallback;
  int unused = 0;
  uint8_t* buffer = m_bufferCallback(m_outBytes, unused, m_user);
  if (!buffer) return kLzssBufferFailed;
  m_outBuffer = buffer;
  m_outBytes = 0;
  m_space = m_bufferSize;
  return kLzssOk;
}

int CLzssCodec::FinishBits() {
  const bool endFits = m_bitsFree > kEndTokenBits;
  int r = EnsureSpace();
  if (r < 0) return r;
  PutWord(m_word);
  m_word = 0;
  m_bitsFree = 32;
  if (endFits) return kLzssOk;
  r = EnsureSpace();
  if (r < 0) return r;
  PutWord(0);
  return kLzssOk;
}

void CLzssCodec::ResetTree() { std::fill(m_tree.begin(), m_tree.end(), Node{0, 0, 0}); }

void CLzssCodec::InsertNode(int p) {
  m_matchLength = 0;
  if (p == 0) return;
  int16_t* link = &m_tree[kRoot].childA;
  int parent = kRoot;
  const uint8_t* const key = m_window + p;
  while (*link != 0) {
    const int node = *link;
    const uint8_t* const other = m_window + node;
    int i = 0;
    int diff = 0;
    for (; i < kLzssMaxMatch; ++i) {
      diff = int8_t(uint8_t(key[i] - other[i]));
      if (diff != 0) break;
    }
    if (i >= m_matchLength) {
      m_matchLength = i;
      m_matchPosition = node;
    }
    if (i == kLzssMaxMatch) {
      // An equal string: the newer position takes the older one's place.
      Node& old = m_tree[node];
      m_tree[p] = old;
      if (old.childA) m_tree[old.childA].parent = int16_t(p);
      if (old.childB) m_tree[old.childB].parent = int16_t(p);
      *link = int16_t(p);
      old = Node{0, 0, 0};
      return;
    }
    parent = node;
    link = diff >= 0 ? &m_tree[node].childA : &m_tree[node].childB;
  }
  *link = int16_t(p);
  m_tree[p] = Node{int16_t(parent), 0, 0};
}

// Makes `newNode` (0: none) hang where `oldNode` hangs from its parent.
void CLzssCodec::ReplaceNode(int oldNode, int newNode) {
  const int parent = m_tree[oldNode].parent;
  Node& up = m_tree[parent];
  if (up.childA == oldNode) {
    up.childA = int16_t(newNode);
  } else {
    up.childB = int16_t(newNode);
  }
  if (newNode) m_tree[newNode].parent = int16_t(parent);
}

void CLzssCodec::RemoveNode(int p) {
  Node& node = m_tree[p];
  if (node.parent == 0) return;
  int replacement;
  if (node.childA == 0) {
    replacement = node.childB;
  } else if (node.childB == 0) {
    replacement = node.childA;
  } else {
    int q = node.childB;
    while (m_tree[q].childA != 0) q = m_tree[q].childA;
    ReplaceNode(q, m_tree[q].childB);
    m_tree[q].childA = node.childA;
    m_tree[q].childB = node.childB;
    m_tree[node.childA].parent = int16_t(q);
    if (node.childB) m_tree[node.childB].parent = int16_t(q);
    replacement = q;
  }
  ReplaceNode(p, replacement);
  node = Node{0, 0, 0};
}

// One-shot forms ------------------------------------------------------------

int LzssDecodeBlock(CLzssCodec& codec, const uint8_t* source, int sourceSize, uint8_t* destination,
                    int capacity) {
  if (!codec.m_window) return kLzssNotOpen;
  if (sourceSize < 4) return kLzssBufferFailed;
  const int32_t header = int32_t(LoadLe32(source));
  if (header < 0) return kLzssBufferFailed;
  const LzssBufferCallback saved = codec.m_bufferCallback;
  codec.m_bufferCallback = nullptr;  // the block is the whole source
  codec.StartDecoding(source + 4, sourceSize - 4);
  const int wanted = std::min<int>(header, std::max(capacity, 0));
  const int produced = codec.DecodeTokens(destination, wanted);
  codec.m_bufferCallback = saved;
  return produced == wanted ? header : kLzssBufferFailed;
}

int LzssEncodeBlock(CLzssCodec& codec, const uint8_t* source, uint8_t* destination, int length) {
  if (!codec.m_window) return kLzssNotOpen;
  const int total = length;
  codec.m_outBuffer = destination;
  codec.m_outBytes = 0;
  codec.m_space = INT_MAX;  // the caller sized the destination
  codec.StartEncoding(source, length);
  codec.EncodeTokens(source, length, true);
  codec.FinishBits();
  codec.m_started = false;
  StoreLe32(destination, uint32_t(total));
  return codec.m_coded;
}

int LzssMaxEncodedSize(int length) {
  // Every byte a 9-bit literal, the end token, and one more word.
  const int64_t bits = int64_t(std::max(length, 0)) * 9 + kEndTokenBits;
  const int64_t bound = 4 + 4 * ((bits + 31) / 32 + 1);
  return bound > INT_MAX ? -1 : int(bound);
}

int LzssStoredSize(const uint8_t* header) { return StoredLength(int32_t(LoadLe32(header))); }
