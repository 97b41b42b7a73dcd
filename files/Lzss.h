#pragma once

#include <cstdint>
#include <vector>

// LZSS streams of the archive format: a signed 32-bit little-endian header
// (> 0 decoded length of a compressed stream, < 0 minus the length of stored
// bytes, 0 an empty compressed stream), then 32-bit words whose bits are
// taken from the most significant end. Tokens: 1 + 8 bits literal; 0 + 10
// bits window position + 4 bits length (2..17 bytes) copy; 0 + ten zero bits
// end. The window is 1,024 bytes, circular, and writing starts at 1.

// Result codes of the codec.
enum LzssResult : int {
  kLzssOk = 0,
  kLzssBadCheck = -1,
  kLzssNoMemory = -2,
  kLzssNoCallback = -3,
  kLzssNotReadable = -4,
  kLzssNotWritable = -5,
  kLzssNotOpen = -6,
  kLzssBufferTooSmall = -7,
  kLzssBufferFailed = -8,
};

enum LzssMode : int {
  kLzssCompress = 0,
  kLzssDecode = 1,
  kLzssReadStored = 2,
  kLzssWriteStored = 3,
};

// The value callers pass to CLzssCodec::Init.
constexpr int kLzssCheckNumber = 0x4C5A5353;
constexpr int kLzssWindowSize = 1024;
constexpr int kLzssMaxMatch = 17;

// Decoding: reads up to `count` bytes of the source into the buffer, writes
// the number actually read to `available` (fewer only at the end of the
// source) and returns the buffer. Compressing: writes the first `count`
// bytes of the buffer to the destination and returns the buffer for
// refilling (`available` is not used). Null reports a failure.
using LzssBufferCallback = uint8_t* (*)(int count, int& available, void* user);
// Moves the source or the destination to its start plus `offset`.
using LzssSeekCallback = void (*)(int offset, void* user);

class CLzssCodec {
 public:
  CLzssCodec() = default;
  ~CLzssCodec();
  CLzssCodec(const CLzssCodec&) = delete;
  CLzssCodec& operator=(const CLzssCodec&) = delete;

  int Init(int check);
  void Release();
  int SetCallbacks(LzssBufferCallback buffer, LzssSeekCallback seek, int bufferSize, void* user);

  // Mode 0 prepares compressing, mode 1 reads the header (result: the
  // length); any other mode does nothing.
  int Open(int mode);
  // The part of `count` not delivered: more than 0 when the data ends
  // before the request does (a truncated stream, or a read past the end).
  int Read(uint8_t* buffer, int count);
  // Origin 0 from the start, 1 from the current position, 2 backwards from
  // the end. A backward seek restarts decoding from the stream's start.
  int Seek(int offset, int origin);
  int Tell() const;
  // The coded bytes produced so far.
  int Write(const uint8_t* data, int count);
  int Close();

  bool IsOpen() const { return m_open; }
  int GetMode() const { return m_mode; }
  int GetLength() const { return m_length; }
  // True once a decoding read found the coded data ending early.
  bool IsTruncated() const { return m_truncated; }

 private:
  friend int LzssDecodeBlock(CLzssCodec&, const uint8_t*, int, uint8_t*, int);
  friend int LzssEncodeBlock(CLzssCodec&, const uint8_t*, uint8_t*, int);

  // Decoding.
  void StartDecoding(const uint8_t* input, int available);
  bool Refill();
  bool TopUp(int bits);
  int DecodeTokens(uint8_t* out, int count);
  int DecodeFresh(uint8_t* out, int count);
  int CopyStored(uint8_t* out, int count);
  int Deliver(uint8_t* out, int count);
  int Skip(int distance);

  // Compressing.
  void StartEncoding(const uint8_t*& data, int& count);
  int EncodeTokens(const uint8_t*& data, int& count, bool flushing);
  int EmitToken();
  void PutBits(uint32_t value, int count);
  void PutWord(uint32_t word);
  int EnsureSpace();
  int FinishBits();
  int HandOver();
  void InsertNode(int position);
  void RemoveNode(int position);
  void ReplaceNode(int oldNode, int newNode);
  void ResetTree();

  // Shared.
  uint8_t* m_window = nullptr;
  int m_writePos = 1;
  int m_mode = 0;
  bool m_open = false;
  int m_length = 0;
  int m_position = 0;

  // Input: a 64-bit reservoir keeps whole 32-bit words at its top.
  const uint8_t* m_input = nullptr;
  int m_inputLeft = 0;
  uint64_t m_bits = 0;
  int m_bitCount = 0;
  int m_copyLeft = -1;
  int m_copySource = 0;
  bool m_ended = false;
  bool m_truncated = false;
  bool m_callbackFailed = false;

  // Output (compressing).
  uint8_t* m_outBuffer = nullptr;
  int m_outBytes = 0;
  int m_space = 0;
  uint32_t m_word = 0;
  int m_bitsFree = 32;
  int m_coded = 0;
  bool m_started = false;
  int m_lookahead = 0;
  int m_pendingSteps = 0;
  int m_matchLength = 0;
  int m_matchPosition = 0;

  // The search tree: node kLzssWindowSize is the root, whose child A is the
  // top of the tree; 0 is no link (position 0 never enters the tree).
  struct Node {
    int16_t parent, childA, childB;
  };
  std::vector<Node> m_tree;

  LzssBufferCallback m_bufferCallback = nullptr;
  LzssSeekCallback m_seekCallback = nullptr;
  void* m_user = nullptr;
  int m_bufferSize = 0;
};

// Decodes a compressed block (header 0 or more) into at most `capacity`
// bytes; the result is the header, or kLzssBufferFailed when the source is
// not a whole compressed block. The codec must be initialised.
int LzssDecodeBlock(CLzssCodec& codec, const uint8_t* source, int sourceSize,
                    uint8_t* destination, int capacity);
// Writes the header and the coded stream of the whole source (always
// compressed); the result is the bytes written, header included. The
// destination must hold LzssMaxEncodedSize(length) bytes; -1 there means the
// block is too long to code in one piece.
int LzssEncodeBlock(CLzssCodec& codec, const uint8_t* source, uint8_t* destination, int length);
int LzssMaxEncodedSize(int length);
// The data length of a stream of either kind.
int LzssStoredSize(const uint8_t* header);
