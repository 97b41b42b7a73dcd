/*
 * Builds a sprite or sprite-world file in memory. Both public functions check positions, turn
 * their frames into lists of pieces that point at the caller's pictures, and pass these to
 * WriteFile. It goes over the pieces twice: first to check the pictures and count their opaque
 * colours for the shared palette, then to fill in the records and append the rows as runs of
 * palette indices. The tables have a fixed size, so they are reserved first and each record is
 * filled in once its rows' position is known.
 */
#include "platform/sprite/SpriteWriter.h"

#include <algorithm>
#include <array>
#include <map>
#include <unordered_map>

#include "platform/sprite/SpriteBlock.h"
#include "platform/sprite/SpriteFormat.h"

namespace plat {

using namespace sprite_format;

namespace {

constexpr uint32_t kOpaqueAlpha = 0x80;

bool IsOpaque(uint32_t argb) { return (argb >> 24) >= kOpaqueAlpha; }
uint32_t Rgb(uint32_t argb) { return argb & 0xFFFFFF; }
// Channel 0 is red, 1 green and 2 blue: 0x123456 gives 0x12, 0x34 and 0x56.
uint32_t ChannelOf(uint32_t rgb, int channel) { return (rgb >> (16 - 8 * channel)) & 0xFF; }

// A piece to store: its picture and the values of its record.
struct PieceToWrite {
  // Borrowed from the caller's frames, which must stay unchanged until the file is written.
  const SpriteImage* image;
  int32_t x;
  int32_t y;
  uint32_t face;
};

// One palette for all pictures: their own colours when there are at most
// 256, else 256 by median cut (each box of colours becomes its weighted
// mean), so that frames of one sprite keep matching colours.
class CPaletteBuilder {
 public:
  void Add(const SpriteImage& image) {
    for (uint32_t argb : image.pixels) {
      // Counted without alpha, the same key AppendRow looks up later.
      if (IsOpaque(argb)) ++m_counts[Rgb(argb)];
    }
  }

  // The counted colours are distinct, so a box with two or more has a range above 0. The loop
  // therefore stops short of 256 boxes only when no box holds more than one colour, and each mean
  // is then that exact colour. With no opaque pixel at all, the single box stays empty.
  void Build(std::array<uint32_t, 256>& palette, std::unordered_map<uint32_t, uint8_t>& indices) const {
    std::vector<Box> boxes(1);
    for (const auto& [rgb, count] : m_counts) boxes[0].colours.push_back({rgb, count});
    while (boxes.size() < 256) {
      auto widest = std::max_element(boxes.begin(), boxes.end(),
                                     [](const Box& a, const Box& b) { return a.Range() < b.Range(); });
      if (widest->Range() == 0) break;
      // Split returns before push_back can move the boxes, so the iterator is still valid when
      // used; the next round looks it up afresh.
      boxes.push_back(widest->Split());
    }
    palette.fill(0xFF000000);
    for (size_t i = 0; i < boxes.size(); ++i) {
      palette[i] = 0xFF000000 | boxes[i].Mean();
      // At most 256 boxes exist, so the index fits a byte.
      for (const Colour& colour : boxes[i].colours) indices[colour.rgb] = static_cast<uint8_t>(i);
    }
  }

 private:
  struct Colour {
    uint32_t rgb;
    uint64_t count;
  };

  struct Box {
    std::vector<Colour> colours;

    // The widest channel's spread; 0 for a box that cannot be split.
    uint32_t Range() const { return colours.size() < 2 ? 0 : Spread(WidestChannel()); }
    int WidestChannel() const {
      int best = 0;
      for (int c = 1; c < 3; ++c) best = Spread(c) > Spread(best) ? c : best;
      return best;
    }
    uint32_t Spread(int channel) const {
      uint32_t low = 255, high = 0;
      for (const Colour& colour : colours) {
        low = std::min(low, ChannelOf(colour.rgb, channel));
        high = std::max(high, ChannelOf(colour.rgb, channel));
      }
      return high - low;
    }
    // Keeps the lower half (by pixel count) along the widest channel and
    // returns the upper half.
    Box Split() {
      const int channel = WidestChannel();
      std::sort(colours.begin(), colours.end(), [channel](const Colour& a, const Colour& b) {
        return ChannelOf(a.rgb, channel) < ChannelOf(b.rgb, channel);
      });
      uint64_t total = 0, below = 0;
      for (const Colour& colour : colours) total += colour.count;
      // Needs at least two colours, which a range above 0 guarantees. The cut stays between 1 and
      // the size minus 1, so neither half is empty: sorted counts 1, 1, 4 cut at 2, while 4, 1, 1
      // cut at 1, where the lower part already holds half the pixels.
      size_t cut = 1;
      while (cut < colours.size() - 1 && (below += colours[cut - 1].count) * 2 < total) ++cut;
      Box upper;
      upper.colours.assign(colours.begin() + static_cast<std::ptrdiff_t>(cut), colours.end());
      colours.resize(cut);
      return upper;
    }
    uint32_t Mean() const {
      uint64_t sums[3] = {}, total = 0;
      for (const Colour& colour : colours) {
        for (int c = 0; c < 3; ++c) sums[c] += uint64_t{ChannelOf(colour.rgb, c)} * colour.count;
        total += colour.count;
      }
      if (total == 0) return 0;
      uint32_t rgb = 0;
      // Adding half the total rounds to nearest: values 10 and 13, one pixel each, give (23 + 1) /
      // 2 = 12.
      for (int c = 0; c < 3; ++c) rgb |= static_cast<uint32_t>((sums[c] + total / 2) / total) << (16 - 8 * c);
      return rgb;
    }
  };

  std::map<uint32_t, uint64_t> m_counts;  // ordered: the same pictures give the same file
};

// Positions are offsets rather than pointers, because growing the vector can move its bytes. Put
// overwrites bytes that must already exist; Append makes the room itself.
class CFileBuilder {
 public:
  explicit CFileBuilder(std::vector<uint8_t>& file) : m_file(file) { m_file.clear(); }

  size_t Size() const { return m_file.size(); }
  void Grow(size_t bytes) { m_file.insert(m_file.end(), bytes, uint8_t{0}); }
  template <class T>
  void Put(size_t at, T value) {
    Store<T>(m_file.data() + at, value);
  }
  template <class T>
  void Append(T value) {
    Grow(sizeof value);
    Put<T>(m_file.size() - sizeof value, value);
  }

  // The row offsets of a picture, then its rows; returns where they start.
  uint32_t AppendRows(const SpriteImage& image, const std::unordered_map<uint32_t, uint8_t>& indices) {
    const size_t table = Size();
    Grow(4 * size_t(image.height));
    for (int row = 0; row < image.height; ++row) {
      // Counted from the start of the file, not from this table.
      Put<uint32_t>(table + 4 * size_t(row), static_cast<uint32_t>(Size()));
      AppendRow(&image.pixels[size_t(row) * size_t(image.width)], image.width, indices);
    }
    return static_cast<uint32_t>(table);
  }

 private:
  // Stores a run count, then for each run the transparent pixels skipped since the previous run,
  // the opaque length and that many indices. Two transparent, two opaque and one transparent pixel
  // give 1, 2, 2 and two indices; the transparent tail is not stored, and a wholly transparent row
  // is just the count 0.
  void AppendRow(const uint32_t* pixels, int width, const std::unordered_map<uint32_t, uint8_t>& indices) {
    const size_t countAt = Size();
    Append<uint16_t>(0);
    uint16_t runs = 0;
    int x = 0;
    while (true) {
      const int start = x;
      while (x < width && !IsOpaque(pixels[x])) ++x;
      if (x == width) break;
      const int opaque = x;
      while (x < width && IsOpaque(pixels[x])) ++x;
      // CheckImage limits the width to 65535, so both lengths fit 16 bits.
      Append<uint16_t>(static_cast<uint16_t>(opaque - start));
      Append<uint16_t>(static_cast<uint16_t>(x - opaque));
      // The lookup cannot miss: WriteFile added every picture to the palette before any row is
      // written.
      for (int i = opaque; i < x; ++i) Append<uint8_t>(indices.at(Rgb(pixels[i])));
      ++runs;
    }
    Put<uint16_t>(countAt, runs);
  }

  std::vector<uint8_t>& m_file;
};

// An empty picture passes if it has no pixels. Negative sides are refused before the product is
// formed from unsigned sizes.
bool CheckImage(const SpriteImage& image, std::string& error) {
  if (image.width < 0 || image.height < 0 || image.width > 0xFFFF || image.height > 0xFFFF ||
      image.pixels.size() != size_t(image.width) * size_t(image.height)) {
    error = "a picture is larger than 65535 pixels on a side or its pixels do not match its size";
    return false;
  }
  return true;
}

// Lays out the file of SpriteFormat.h: header, frame table, piece table,
// palette, rows, state.
bool WriteFile(const char* magic, uint32_t faceSize, const std::vector<std::vector<PieceToWrite>>& frames,
               std::vector<uint8_t>& file, std::string& error) {
  if (frames.empty()) {
    error = "a sprite needs at least one frame";
    return false;
  }
  CPaletteBuilder paletteBuilder;
  size_t pieceCount = 0;
  for (const auto& frame : frames) {
    for (const PieceToWrite& piece : frame) {
      // Runs for all pieces before CFileBuilder clears the output, so a refused picture leaves the
      // caller's previous bytes there.
      if (!CheckImage(*piece.image, error)) return false;
      paletteBuilder.Add(*piece.image);
      ++pieceCount;
    }
  }
  std::array<uint32_t, 256> palette;
  std::unordered_map<uint32_t, uint8_t> indices;
  paletteBuilder.Build(palette, indices);

  // The fixed parts first, in one piece; the rows follow the palette.
  const size_t frameTable = kHeaderSize;
  const size_t pieceTable = frameTable + kFrameRecordSize * frames.size();
  const size_t paletteAt = pieceTable + kPieceRecordSize * pieceCount;
  CFileBuilder out(file);
  out.Grow(paletteAt + kPaletteSize);
  // The iterator is taken after Grow, which may have moved the vector.
  std::copy_n(magic, 4, file.begin());
  out.Put<uint16_t>(kVersionAt, kVersion);
  out.Put<uint16_t>(kHeaderSizeAt, kHeaderSize);
  out.Put<uint32_t>(kFrameCountAt, static_cast<uint32_t>(frames.size()));
  out.Put<uint32_t>(kFaceSizeAt, faceSize);
  out.Put<uint32_t>(kFrameTableAt, static_cast<uint32_t>(frameTable));
  out.Put<uint32_t>(kPieceCountAt, static_cast<uint32_t>(pieceCount));
  out.Put<uint32_t>(kPieceTableAt, static_cast<uint32_t>(pieceTable));
  out.Put<uint32_t>(kPaletteAt, static_cast<uint32_t>(paletteAt));
  for (size_t i = 0; i < palette.size(); ++i) out.Put<uint32_t>(paletteAt + 4 * i, palette[i]);

  uint32_t piece = 0;
  for (size_t frame = 0; frame < frames.size(); ++frame) {
    // A frame record is the index of its first piece and its piece count; pieces of one frame lie
    // next to each other in the piece table.
    out.Put<uint32_t>(frameTable + kFrameRecordSize * frame, piece);
    out.Put<uint32_t>(frameTable + kFrameRecordSize * frame + 4, static_cast<uint32_t>(frames[frame].size()));
    for (const PieceToWrite& source : frames[frame]) {
      const size_t record = pieceTable + kPieceRecordSize * piece++;
      out.Put<int32_t>(record + kPieceXAt, source.x);
      out.Put<int32_t>(record + kPieceYAt, source.y);
      out.Put<uint16_t>(record + kPieceWidthAt, static_cast<uint16_t>(source.image->width));
      out.Put<uint16_t>(record + kPieceHeightAt, static_cast<uint16_t>(source.image->height));
      out.Put<uint32_t>(record + kPieceFaceAt, source.face);
      // AppendRows grows the file before Put works out its address, so the record is written into
      // the current storage.
      out.Put<uint32_t>(record + kPieceRowsAt, out.AppendRows(*source.image, indices));
    }
  }
  // Pads to a multiple of 4 for the state: size 10 gains 2 bytes, size 12 none.
  out.Grow((4 - out.Size() % 4) % 4);
  out.Put<uint32_t>(kStateAt, static_cast<uint32_t>(out.Size()));
  out.Grow(kStateSize);
  // One check at the end covers every offset cast to 32 bits above, since none exceeds the final
  // size.
  if (out.Size() > UINT32_MAX) {
    error = "the sprite file would be larger than 4 GB";
    file.clear();
    return false;
  }
  out.Put<uint32_t>(kFileSizeAt, static_cast<uint32_t>(out.Size()));
  return true;
}

}  // namespace

bool WriteSpriteFile(const std::vector<SpriteFrame>& frames, std::vector<uint8_t>& file, std::string& error) {
  std::vector<std::vector<PieceToWrite>> pieces;
  for (const SpriteFrame& frame : frames) {
    // Widened first, because the absolute value of the lowest int does not fit an int.
    if (std::abs(int64_t{frame.offsetX}) > CSpriteBlock::kMaxOffset ||
        std::abs(int64_t{frame.offsetY}) > CSpriteBlock::kMaxOffset) {
      error = "an export offset is larger than 16777216 pixels";
      return false;
    }
    pieces.push_back({{&frame.image, frame.offsetX, frame.offsetY, 0}});
  }
  return WriteFile(kSpriteMagic, 0, pieces, file, error);
}

bool WriteSpriteWorldFile(int faceSize, const std::vector<SpwFrame>& frames, std::vector<uint8_t>& file,
                          std::string& error) {
  if (faceSize < 1 || faceSize > 65536) {
    error = "the face size must lie between 1 and 65536 pixels";
    return false;
  }
  std::vector<std::vector<PieceToWrite>> pieces;
  for (const SpwFrame& frame : frames) {
    // Added even for a frame without pieces, so later frames keep their numbers.
    pieces.emplace_back();
    for (const SpwPiece& piece : frame.pieces) {
      // The 64-bit sums cannot overflow. On a 512-pixel face, a piece at x 500 may be 12 pixels
      // wide but not 13.
      if (piece.face < 0 || piece.face >= kFaceCount || piece.x < 0 || piece.y < 0 ||
          int64_t{piece.x} + piece.image.width > faceSize || int64_t{piece.y} + piece.image.height > faceSize) {
        error = "a piece lies outside its face (faces 0 to 5, of " + std::to_string(faceSize) + " pixels)";
        return false;
      }
      pieces.back().push_back({&piece.image, piece.x, piece.y, static_cast<uint32_t>(piece.face)});
    }
  }
  return WriteFile(kSpriteWorldMagic, static_cast<uint32_t>(faceSize), pieces, file, error);
}

}  // namespace plat
