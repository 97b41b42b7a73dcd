// LZSS decode and encode throughput on mixed game-like data, with zlib's
// inflate and deflate on the same buffer so the ratio is visible; and the
// decode of every coded entry of the sample game's archive beside zlib's
// inflate of the same files, for the whole archive and for its pictures.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "files/BigFile.h"
#include "files/BigFileStreamBuf.h"
#include "files/BigFileWriter.h"
#include "files/Lzss.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds mixed text and picture bytes from a fixed seed, codes them block by block with LZSS and
// with zlib, and times both directions on equal input. A second group does the same decoding on
// the entries of a real archive, and one benchmark reads an entry through the stream classes.
// MixedData, Coded and Archive keep their results in function-local statics, built at the first
// call and shared from then on. The benchmarks call them before the timed loop, so that work is
// not measured.
constexpr size_t kBlock = 64 * 1024;
// Must stay a multiple of kBlock: the loops below step by whole blocks, 64 of them here, and would
// read past the end of a shorter last one.
constexpr size_t kSize = 4 * 1024 * 1024;

// Script-like text: words, numbers and punctuation on short lines.
void AppendText(Bytes& out, std::mt19937& rng, size_t size) {
  static const char* const kWords[] = {"function", "local", "end", "if", "then", "return", "Scene", "Zone",
                                       "PlaySound", "self", "nil", "true", "door", "lantern", "key", "=", "(", ")"};
  // The loop may run past the target by part of a word or number; the final resize cuts the text
  // to the exact size.
  const size_t target = out.size() + size;
  while (out.size() < target) {
    const std::string word = kWords[rng() % std::size(kWords)];
    out.insert(out.end(), word.begin(), word.end());
    out.push_back(rng() % 9 == 0 ? '\n' : ' ');
    if (rng() % 13 == 0) {
      const std::string number = std::to_string(rng() % 1000);
      out.insert(out.end(), number.begin(), number.end());
    }
  }
  out.resize(target);
}

// Picture-like rows of 16-bit pixels: smooth gradients with a little noise.
void AppendPicture(Bytes& out, std::mt19937& rng, size_t size) {
  const size_t target = out.size() + size;
  const int phase = int(rng() % 64);
  for (int x = 0; out.size() < target; ++x) {
    // The sine keeps red within 1 to 31 and the cosine below keeps green within 1 to 63, so
    // neither wraps.
    const int r = int(16 + 15 * std::sin((x + phase) / 40.0)) & 31;
    const int g = int(32 + 31 * std::cos(x / 57.0)) & 63;
    // Blue climbs one step every 8 pixels with noise of 0 to 2 on top, and the mask takes it from
    // 31 back to 0.
    const int b = (x / 8 + int(rng() % 3)) & 31;
    // With x, phase and noise all 0, r = 16, g = 63 and b = 0 give 0x87E0, stored low byte first
    // as E0 87.
    const uint16_t pixel = uint16_t(r << 11 | g << 5 | b);
    out.push_back(uint8_t(pixel));
    out.push_back(uint8_t(pixel >> 8));
  }
  out.resize(target);
}

const Bytes& MixedData() {
  static const Bytes data = [] {
    // The same seed gives the same bytes on each launch, so ratios can be compared between runs.
    std::mt19937 rng(42);
    Bytes d;
    // Both appenders add exactly kBlock bytes, so 64 rounds end exactly at kSize and each block is
    // all text or all picture.
    while (d.size() < kSize) {
      if (rng() % 2) {
        AppendText(d, rng, kBlock);
      } else {
        AppendPicture(d, rng, kBlock);
      }
    }
    return d;
  }();
  return data;
}

// Compressed blocks of kBlock bytes each, as an archive holds many files.
struct LzssBlocks {
  std::vector<Bytes> coded;
  size_t codedBytes = 0;
};

// Codes MixedData once for both LZSS decoders, so they work on identical blocks.
const LzssBlocks& Coded() {
  static const LzssBlocks blocks = [] {
    LzssBlocks b;
    CLzssCodec codec;
    codec.Init(kLzssCheckNumber);
    const Bytes& data = MixedData();
    for (size_t at = 0; at < data.size(); at += kBlock) {
      // Starts at the largest size the encoder may need and is then cut to what it returned, so a
      // block's size() is its coded length.
      Bytes out(static_cast<size_t>(LzssMaxEncodedSize(static_cast<int>(kBlock))));
      out.resize(size_t(LzssEncodeBlock(codec, data.data() + at, out.data(), int(kBlock))));
      // Has to come before the move, which leaves the vector empty.
      b.codedBytes += out.size();
      b.coded.push_back(std::move(out));
    }
    return b;
  }();
  return blocks;
}

// The ratio is coded size over plain size, so 0.5 means half and lower is better. Throughput
// counts the plain 4 MiB in both directions, which puts encoders and decoders on one scale.
void ReportRatio(benchmark::State& state, size_t coded) {
  state.counters["ratio"] = double(coded) / double(MixedData().size());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(MixedData().size()));
}

void LzssDecode(benchmark::State& state) {
  const LzssBlocks& blocks = Coded();
  CLzssCodec codec;
  codec.Init(kLzssCheckNumber);
  // One block long and overwritten by each block in turn, as the plain bytes are not kept.
  Bytes out(kBlock);
  for (auto _ : state) {
    for (const Bytes& block : blocks.coded) {
      LzssDecodeBlock(codec, block.data(), int(block.size()), out.data(), int(kBlock));
    }
    benchmark::DoNotOptimize(out.data());
  }
  ReportRatio(state, blocks.codedBytes);
}

// The streaming decoder in reads of state.range(0) bytes, through its
// buffer callback, as an archive entry is read.
struct BlockSource {
  const Bytes* block = nullptr;
  size_t pos = 0;
  // The codec is told this size in SetCallbacks; Fill copies up to `count` bytes into it, so a
  // request must not be larger.
  Bytes buffer = Bytes(16384);
  // Hands out the next piece of the block and reports how much it holds. Asked for 16,384 bytes at
  // a time, a block of 40,000 gives 16,384, 16,384, 7,232 and then 0, which marks the end.
  static uint8_t* Fill(int count, int& available, void* user) {
    auto* self = static_cast<BlockSource*>(user);
    const size_t n = std::min(size_t(count), self->block->size() - self->pos);
    std::memcpy(self->buffer.data(), self->block->data() + self->pos, n);
    self->pos += n;
    available = int(n);
    return self->buffer.data();
  }
};

void LzssDecodeStreaming(benchmark::State& state) {
  const LzssBlocks& blocks = Coded();
  const int piece = int(state.range(0));
  CLzssCodec codec;
  codec.Init(kLzssCheckNumber);
  BlockSource source;
  // The callback gets `source` back as its user pointer, so the source has to stay in place while
  // the codec reads.
  codec.SetCallbacks(&BlockSource::Fill, nullptr, int(source.buffer.size()), &source);
  Bytes out(kBlock);
  for (auto _ : state) {
    for (const Bytes& block : blocks.coded) {
      // The source is pointed at the start of the new block before Open, so no read can see the
      // old block or position.
      source.block = &block;
      source.pos = 0;
      codec.Open(kLzssDecode);
      // The last read is cut at the end of the block, which matters if a piece size does not
      // divide 65,536.
      for (int at = 0; at < int(kBlock); at += piece) codec.Read(out.data() + at, std::min(piece, int(kBlock) - at));
      codec.Close();
    }
    benchmark::DoNotOptimize(out.data());
  }
  ReportRatio(state, blocks.codedBytes);
}

void LzssEncode(benchmark::State& state) {
  const Bytes& data = MixedData();
  CLzssCodec codec;
  codec.Init(kLzssCheckNumber);
  Bytes out(static_cast<size_t>(LzssMaxEncodedSize(static_cast<int>(kBlock))));
  size_t coded = 0;
  for (auto _ : state) {
    // Starts again on each pass, so the ratio is that of one pass and not of all iterations added
    // up.
    coded = 0;
    for (size_t at = 0; at < data.size(); at += kBlock) {
      coded += size_t(LzssEncodeBlock(codec, data.data() + at, out.data(), int(kBlock)));
    }
    benchmark::DoNotOptimize(out.data());
  }
  ReportRatio(state, coded);
}

void ZlibDeflate(benchmark::State& state) {
  const Bytes& data = MixedData();
  // compressBound gives zlib's worst case, so a block that does not shrink still fits.
  Bytes out(compressBound(kBlock));
  size_t coded = 0;
  for (auto _ : state) {
    coded = 0;
    for (size_t at = 0; at < data.size(); at += kBlock) {
      // compress2 takes the buffer's capacity here and replaces it with the coded length, so it is
      // set again for each block.
      uLongf length = uLongf(out.size());
      compress2(out.data(), &length, data.data() + at, kBlock, int(state.range(0)));
      coded += length;
    }
    benchmark::DoNotOptimize(out.data());
  }
  ReportRatio(state, coded);
}

void ZlibInflate(benchmark::State& state) {
  const Bytes& data = MixedData();
  std::vector<Bytes> blocks;
  size_t coded = 0;
  for (size_t at = 0; at < data.size(); at += kBlock) {
    Bytes out(compressBound(kBlock));
    uLongf length = uLongf(out.size());
    // Level 6 is fixed here, and this work is done before timing starts.
    compress2(out.data(), &length, data.data() + at, kBlock, 6);
    out.resize(length);
    coded += length;
    blocks.push_back(std::move(out));
  }
  Bytes out(kBlock);
  for (auto _ : state) {
    for (const Bytes& block : blocks) {
      // In goes the room in `out`, and uncompress overwrites it with the length it produced, hence
      // the reset for each block.
      uLongf length = kBlock;
      uncompress(out.data(), &length, block.data(), uLong(block.size()));
    }
    benchmark::DoNotOptimize(out.data());
  }
  ReportRatio(state, coded);
}

// Character-by-character parsing of a compressed archive entry through the
// stream buffer: linear in the entry's size thanks to its get area.
void ArchiveEntryStream(benchmark::State& state) {
  // The process id keeps two runs at the same time from sharing a file.
  const auto path = std::filesystem::temp_directory_path() / ("bench_lzss_" + std::to_string(getpid()) + ".bf");
  CBigFileWriter writer;
  const Bytes& data = MixedData();
  // The size asked for must not exceed the 4 MiB of MixedData; the larger argument takes 1 MiB.
  writer.AddFile("DATA", Bytes(data.begin(), data.begin() + state.range(0)));
  writer.Write(path, true);
  CBigFile reader;
  reader.Init(kBigFileLibraryVersion);
  reader.OpenArchive(path.c_str(), 0);
  for (auto _ : state) {
    // A new stream for each pass starts at the first byte, so opening the entry is part of the
    // time.
    CBigFileIStream stream(reader);
    stream.Open("DATA", std::ios::in | std::ios::binary);
    unsigned sum = 0;
    // `c` is an int so that a 0xFF byte differs from EOF. The last peek returns EOF itself, which
    // is harmless in an unsigned sum.
    for (int c; (c = stream.get()) != EOF;) sum += unsigned(c) + unsigned(stream.peek());
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
  std::filesystem::remove(path);
}

// The coded entries of the sample game's archive, each also compressed by
// zlib. The archive's writer codes an entry with LzssEncodeBlock, so coding
// the entry again gives the archive's own bytes.
struct ArchiveEntries {
  // Entry i of `lzss`, `zlib` and `sizes` is the same file, `bytes` is the sum of the sizes, and a
  // non-empty `error` makes the benchmarks skip.
  std::vector<Bytes> lzss, zlib;
  std::vector<size_t> sizes;
  size_t bytes = 0;
  std::string error;
};

// Takes the path by value because it lower-cases it, so "DOOR.TGA" counts as a picture. The cast
// to unsigned char matters, as tolower is undefined for negative values.
bool IsPicture(std::string path) {
  std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  const auto endsWith = [&](const char* tail) {
    const size_t n = std::strlen(tail);
    // The length test comes first, since the subtraction would wrap around for a path shorter than
    // the tail.
    return path.size() >= n && path.compare(path.size() - n, n, tail) == 0;
  };
  return endsWith(".tga") || endsWith(".spr");
}

ArchiveEntries LoadArchive(bool picturesOnly) {
  ArchiveEntries entries;
  const std::string archive = std::string(ENGINE_SAMPLE_DATA) + "/cd1/cmn_cmn.bf";
  CBigFile reader;
  reader.Init(kBigFileLibraryVersion);
  if (!reader.OpenArchive(archive.c_str(), 0)) {
    entries.error = "cannot open " + archive;
    return entries;
  }
  CLzssCodec codec;
  codec.Init(kLzssCheckNumber);
  reader.VisitEntries([&](const std::string& path, const BigFileEntry& entry) {
    // Entries stored plain are passed over, as there is nothing to decode in them.
    if (!entry.record || !entry.record->compressed || (picturesOnly && !IsPicture(path))) return true;
    Bytes data(entry.record->size);
    int handle = 0, done = 0;
    if (!reader.OpenFile(path.c_str(), &handle, kBigFileBinary)) return true;
    reader.ReadFile(handle, data.data(), int(data.size()), &done);
    reader.CloseFile(handle);
    // Keeps just the bytes that were read; the max turns a negative count into an empty entry.
    data.resize(size_t(std::max(done, 0)));
    Bytes coded(size_t(LzssMaxEncodedSize(int(data.size()))));
    coded.resize(size_t(LzssEncodeBlock(codec, data.data(), coded.data(), int(data.size()))));
    Bytes deflated(compressBound(uLong(data.size())));
    uLongf length = uLongf(deflated.size());
    compress2(deflated.data(), &length, data.data(), uLong(data.size()), 6);
    deflated.resize(length);
    entries.lzss.push_back(std::move(coded));
    entries.zlib.push_back(std::move(deflated));
    entries.sizes.push_back(data.size());
    entries.bytes += data.size();
    return true;
  });
  // Also covers an archive without pictures. The benchmarks test this error first, so they do not
  // dereference max_element of an empty list.
  if (entries.sizes.empty()) entries.error = "no coded entries in " + archive;
  return entries;
}

const ArchiveEntries& Archive(bool picturesOnly) {
  // The first call loads both sets, whichever is asked for, so the archive is read twice but not
  // again later.
  static const ArchiveEntries all = LoadArchive(false), pictures = LoadArchive(true);
  return picturesOnly ? pictures : all;
}

void ArchiveLzss(benchmark::State& state, bool picturesOnly) {
  const ArchiveEntries& entries = Archive(picturesOnly);
  if (!entries.error.empty()) {
    state.SkipWithError(entries.error.c_str());
    return;
  }
  CLzssCodec codec;
  codec.Init(kLzssCheckNumber);
  // As large as the largest entry, so one buffer serves them all and the loop does not allocate.
  Bytes out(*std::max_element(entries.sizes.begin(), entries.sizes.end()));
  for (auto _ : state) {
    for (size_t i = 0; i < entries.lzss.size(); ++i) {
      const Bytes& coded = entries.lzss[i];
      if (LzssDecodeBlock(codec, coded.data(), int(coded.size()), out.data(), int(entries.sizes[i])) < 0) {
        state.SkipWithError("an entry did not decode");
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  // Plain bytes, the same total as ArchiveInflate reports, so the two rates compare directly.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(entries.bytes));
  state.counters["entries"] = double(entries.sizes.size());
}

void ArchiveInflate(benchmark::State& state, bool picturesOnly) {
  const ArchiveEntries& entries = Archive(picturesOnly);
  if (!entries.error.empty()) {
    state.SkipWithError(entries.error.c_str());
    return;
  }
  Bytes out(*std::max_element(entries.sizes.begin(), entries.sizes.end()));
  for (auto _ : state) {
    for (size_t i = 0; i < entries.zlib.size(); ++i) {
      // The capacity given is the entry's exact size, so a result that would be longer fails and
      // is reported.
      uLongf length = uLongf(entries.sizes[i]);
      if (uncompress(out.data(), &length, entries.zlib[i].data(), uLong(entries.zlib[i].size())) != Z_OK) {
        state.SkipWithError("an entry did not inflate");
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(entries.bytes));
  state.counters["entries"] = double(entries.sizes.size());
}

}  // namespace

BENCHMARK_CAPTURE(ArchiveLzss, all, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ArchiveInflate, all, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ArchiveLzss, pictures, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ArchiveInflate, pictures, true)->Unit(benchmark::kMillisecond);
BENCHMARK(LzssDecode)->Unit(benchmark::kMillisecond);
// The arguments are read sizes: 65,536, 16 and 1 reads for each block.
BENCHMARK(LzssDecodeStreaming)->Arg(1)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(LzssEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(ZlibDeflate)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond);
// 262,144 and 1,048,576 bytes: if the cost is linear, the fourfold entry takes four times as long
// at the same rate.
BENCHMARK(ArchiveEntryStream)->Arg(256 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
