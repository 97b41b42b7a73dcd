// movtool: builds movies from numbered frame pictures and lists a movie's chunks.

#include <xvid.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/ByteReader.h"
#include "tools/Jpeg.h"
#include "tools/ToolMain.h"
#include "tools/VktSound.h"
#include "video/IxCodec.h"
#include "video/IxEncoder.h"
#include "video/YvmPlayer.h"
#include "video/YvmWriter.h"

namespace {

namespace fs = std::filesystem;

// Builds a movie from a folder of pictures, or walks an existing movie and prints its structure.
// For a build, the files are sorted by frame number, each is decoded to RGB and passed to the
// encoder chosen by --codec, and the payload goes into that frame's record, followed by a portion
// of sound if there is any. The encoders and the sound track depend on frames coming in order, one
// call each. Problems are reported through Fail, and the code after such a call counts on it not
// returning.
const char kUsage[] =
    "usage: movtool build OUT.yvm --frames DIR --codec jp|xv|ix [--quality N] [--period N] [--rgb]\n"
    "                     [--sound IN.wav]\n"
    "           DIR holds the frames as binary PPM (.ppm) or JPEG (.jpg) pictures, all of one size,\n"
    "           numbered at the end of their names (frame0000.ppm, frame0001.ppm, ...), shown\n"
    "           in the order of their numbers\n"
    "           jp: JPEG; xv: MPEG-4 (xvidcore, no B-frames); ix: IX (a key frame, then inter\n"
    "               frames; sizes in multiples of 8, at most 1024 wide)\n"
    "           --quality 1-100 (default 75); --period P plays 200 / P frames per second\n"
    "           (default 0: 15); --rgb asks the player for JPEG pictures in R, G, B order;\n"
    "           --sound adds the WAV's sound (8 or 16-bit PCM) as VKT portions, cut or padded\n"
    "           with silence to the movie's length\n"
    "       movtool list IN.yvm\n"
    "           prints the header, then each frame's chunks: tag, channel, payload length\n";

using tool::Fail;

std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(path.string() + ": cannot open");
  // The extra parentheses around the first iterator keep this from being read as a function
  // declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) Fail(path.string() + ": cannot read");
  return bytes;
}

// Common form of a decoded frame, whatever its file type; rgb holds width * height * 3 bytes
// without padding between rows.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // rows of R, G, B bytes, top row first
};

// Binary PPM ("P6"): a header of magic, width, height and maximum value
// (whitespace and # comments between them), one whitespace byte, then the
// samples, one byte each.
Picture ParsePpm(const std::vector<uint8_t>& bytes, const std::string& name) {
  // Starts past the two magic bytes. The number lambda moves this position along, so each call
  // reads the next header field.
  size_t at = 2;
  const auto number = [&]() {
    while (at < bytes.size() && (std::isspace(bytes[at]) || bytes[at] == '#')) {
      if (bytes[at] == '#') {
        while (at < bytes.size() && bytes[at] != '\n') ++at;
      } else {
        ++at;
      }
    }
    // Stays -1 when no digit follows, which the checks on size and maximum reject.
    int64_t value = -1;
    // The cap stops the value after six significant digits, so a long run cannot overflow:
    // "1234567" stops at 123456, already too large for a size.
    for (; at < bytes.size() && std::isdigit(bytes[at]) && value < 100000; ++at) {
      value = std::max<int64_t>(value, 0) * 10 + (bytes[at] - '0');
    }
    return value;
  };
  if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '6') Fail(name + ": not a binary PPM picture (P6)");
  Picture picture;
  // The three initialisers run from left to right, matching the order of the fields in the header.
  const int64_t width = number(), height = number(), maximum = number();
  if (width < 1 || height < 1 || width > 65535 || height > 65535) Fail(name + ": bad picture size");
  if (maximum != 255) Fail(name + ": only 8-bit samples (maximum value 255) are read");
  if (at >= bytes.size() || !std::isspace(bytes[at])) Fail(name + ": bad PPM header");
  // Skips exactly one byte, as the first samples may themselves have the value of a space or a
  // '#'.
  ++at;
  // Needs 64 bits: 65535 x 65535 x 3 is about 12.9 thousand million.
  const int64_t samples = width * height * 3;
  if (int64_t(bytes.size() - at) < samples) Fail(name + ": truncated picture");
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + samples));
  return picture;
}

std::string Lower(std::string text) {
  // The cast matters because tolower is undefined for negative char values, which bytes above 127
  // can be.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool IsJpegName(const fs::path& path) {
  const std::string extension = Lower(path.extension().string());
  return extension == ".jpg" || extension == ".jpeg";
}

bool IsPictureName(const fs::path& path) { return IsJpegName(path) || Lower(path.extension().string()) == ".ppm"; }

Picture ReadPicture(const fs::path& path) {
  const std::vector<uint8_t> bytes = ReadFile(path);
  const std::string name = path.filename().string();
  // Anything without a JPEG extension is taken as PPM; FrameFiles has already let through just
  // these kinds.
  if (!IsJpegName(path)) return ParsePpm(bytes, name);
  Picture picture;
  std::string error;
  if (!jpeg::Decompress(bytes.data(), bytes.size(), picture.width, picture.height, picture.rgb, error)) {
    Fail(name + ": " + error);
  }
  return picture;
}

// The pictures of DIR in the order of the number that ends their names.
std::vector<fs::path> FrameFiles(const fs::path& dir) {
  std::error_code error;
  fs::directory_iterator it(dir, error);
  if (error) Fail(dir.string() + ": " + error.message());
  // Directory order is unspecified, so the map does the sorting. Its numeric keys put frame10
  // after frame9, which sorting by name would not. Gaps are allowed: frames 1 and 5 simply follow
  // each other.
  std::map<long long, fs::path> frames;
  for (const fs::directory_entry& entry : it) {
    if (!entry.is_regular_file() || !IsPictureName(entry.path())) continue;
    const std::string stem = entry.path().stem().string();
    // Ends up as the index of the first trailing digit: "shot2_0012" gives 6 and frame number 12,
    // and the earlier 2 is ignored.
    size_t digits = stem.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(stem[digits - 1]))) --digits;
    // At most nine digits, leading zeros included, so stoll cannot overflow.
    if (digits == stem.size() || stem.size() - digits > 9) Fail(entry.path().filename().string() + ": no frame number at the end of the name");
    const long long number = std::stoll(stem.substr(digits));
    // emplace keeps the entry already there, so frame1.ppm and frame01.jpg are caught as a clash
    // and both can be named.
    const auto [place, added] = frames.emplace(number, entry.path());
    if (!added) Fail(entry.path().filename().string() + " and " + place->second.filename().string() + " have one frame number");
  }
  if (frames.empty()) Fail(dir.string() + ": no frame pictures (.ppm, .jpg)");
  std::vector<fs::path> files;
  for (const auto& [number, path] : frames) files.push_back(path);
  return files;
}

// Turns the pictures of one movie, in order, into picture chunk payloads.
class CPictureEncoder {
 public:
  // Build deletes the encoder through this base, and the destructor must be virtual for
  // CXvidEncoder to release its handle.
  virtual ~CPictureEncoder() = default;
  // Two characters that name the codec in each picture chunk.
  virtual const char* Tag() const = 0;
  // A reason the codec cannot serve pictures of this size, or empty.
  virtual std::string SizeProblem(int width, int height) const = 0;
  // To be called once per picture in movie order, as some encoders carry state from one picture to
  // the next. Build makes sure that later pictures have the first one's size.
  virtual std::vector<uint8_t> Encode(const Picture& picture) = 0;
};

// Compresses each picture on its own, without state between calls.
class CJpegEncoder : public CPictureEncoder {
 public:
  explicit CJpegEncoder(int quality) : m_quality(quality) {}
  const char* Tag() const override { return "JP"; }
  std::string SizeProblem(int, int) const override { return {}; }
  std::vector<uint8_t> Encode(const Picture& picture) override {
    std::vector<uint8_t> out;
    std::string error;
    if (!jpeg::Compress(picture.rgb.data(), picture.width, picture.height, m_quality, out, error)) Fail("JPEG: " + error);
    return out;
  }

 private:
  int m_quality;
};

// The first frame is a key frame; each later one is an inter frame against
// the picture before it, its unchanged blocks skipped.
class CIxPictureEncoder : public CPictureEncoder {
 public:
  explicit CIxPictureEncoder(int quality) : m_quality(quality) {}
  const char* Tag() const override { return "IX"; }
  std::string SizeProblem(int width, int height) const override {
    if (width % 8 != 0 || height % 8 != 0) return "IX pictures are a multiple of 8 pixels wide and high";
    if (width > CIxDecoder::kMaxWidth) return "IX pictures are at most 1024 pixels wide";
    return {};
  }
  std::vector<uint8_t> Encode(const Picture& picture) override {
    // A null previous picture asks for the key frame, which happens on the first call while
    // m_previous is still empty.
    std::vector<uint8_t> out = IxEncodeFrame(picture.rgb.data(), picture.width, picture.height, m_quality,
                                             m_previous.empty() ? nullptr : m_previous.data());
    // Replaced after encoding, or the picture would be compared with itself. What is kept is the
    // source picture, not a decoded result.
    m_previous = picture.rgb;
    return out;
  }

 private:
  int m_quality;
  std::vector<uint8_t> m_previous;
};

// One MPEG-4 frame per picture at a constant quantiser. Without B-frames the
// encoder gives each picture's frame at once, so every record holds its own.
class CXvidEncoder : public CPictureEncoder {
 public:
  // Maps quality 100 to quantiser 2 and quality 1 to 31, a lower quantiser being finer. The
  // default 75 gives 2 + 25 * 29 / 99 = 9 in integer arithmetic.
  CXvidEncoder(int quality, int period) : m_quantiser(2 + (100 - quality) * 29 / 99), m_period(period) {}
  ~CXvidEncoder() override {
    // The handle is null if no picture was ever encoded.
    if (m_handle) xvid_encore(m_handle, XVID_ENC_DESTROY, nullptr, nullptr);
  }
  const char* Tag() const override { return "XV"; }
  std::string SizeProblem(int width, int height) const override {
    return width % 2 != 0 || height % 2 != 0 ? "XV pictures are an even number of pixels wide and high" : "";
  }
  std::vector<uint8_t> Encode(const Picture& picture) override {
    // Created on the first picture, since the size is not known when the encoder object is made.
    if (!m_handle) Create(picture.width, picture.height);
    // Room for the uncompressed picture plus 4096 bytes, so that headers fit even for tiny
    // pictures; cut to the real length below.
    std::vector<uint8_t> out(size_t(picture.width) * picture.height * 3 + 4096);
    xvid_enc_frame_t frame{};
    frame.version = XVID_VERSION;
    frame.vop_flags = XVID_VOP_HALFPEL | XVID_VOP_INTER4V;
    frame.motion = XVID_ME_ADVANCEDDIAMOND16 | XVID_ME_HALFPELREFINE16;
    frame.input.csp = XVID_CSP_RGB;
    // xvidcore's plane pointers are not const, though the input is just read.
    frame.input.plane[0] = const_cast<uint8_t*>(picture.rgb.data());
    frame.input.stride[0] = picture.width * 3;
    // The first frame must be a key frame, having nothing before it to refer to; afterwards
    // xvidcore chooses the type.
    frame.type = m_first ? XVID_TYPE_IVOP : XVID_TYPE_AUTO;
    frame.quant = m_quantiser;
    frame.bitstream = out.data();
    frame.length = static_cast<int>(out.size());
    const int length = xvid_encore(m_handle, XVID_ENC_ENCODE, &frame, nullptr);
    // Zero means that no frame came out and a negative value is an error; either would leave this
    // record without its picture.
    if (length <= 0) Fail("xvidcore gave no frame (" + std::to_string(length) + ")");
    m_first = false;
    out.resize(static_cast<size_t>(length));
    return out;
  }

 private:
  void Create(int width, int height) {
    xvid_gbl_init_t init{};
    init.version = XVID_VERSION;
    // The library's global setup has to run before an encoder is created.
    xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
    xvid_enc_create_t create{};
    create.version = XVID_VERSION;
    create.width = width;
    create.height = height;
    create.max_bframes = 0;
    // One frame lasts fincr / fbase seconds: period 8 gives 8/200, or 25 frames per second, and
    // period 0 gives 1/15.
    create.fincr = m_period != 0 ? m_period : 1;
    create.fbase = m_period != 0 ? 200 : 15;
    create.max_key_interval = 250;
    const int result = xvid_encore(nullptr, XVID_ENC_CREATE, &create, nullptr);
    if (result < 0 || !create.handle) Fail("xvidcore refused the encoder (" + std::to_string(result) + ")");
    m_handle = create.handle;
  }

  int m_quantiser, m_period;
  // Owned by this object: set by Create and destroyed in the destructor.
  void* m_handle = nullptr;
  bool m_first = true;
};

// Settings of one build, with the defaults the usage text promises. An empty sound means a movie
// without sound; out, frames and codec have no default and are checked by ParseBuild.
struct BuildOptions {
  std::string out, frames, codec;
  int quality = 75;
  int period = 0;
  bool rgb = false;
  std::string sound;
};

int Number(const std::string& option, const std::string& text, int low, int high) {
  size_t used = 0;
  long value = 0;
  try {
    value = std::stol(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // stol stops at the first character it cannot use, so "12x" leaves used at 2 against a length of
  // 3 and is refused.
  if (used != text.size() || value < low || value > high) {
    Fail(option + " takes a number from " + std::to_string(low) + " to " + std::to_string(high) + ", not '" + text + "'", 2);
  }
  return static_cast<int>(value);
}

BuildOptions ParseBuild(const std::vector<std::string>& args) {
  BuildOptions options;
  // args[0] is the word build itself. A leading "--" here means the output name was forgotten.
  if (args.size() < 2 || args[1].rfind("--", 0) == 0) Fail("build needs OUT.yvm first", 2);
  options.out = args[1];
  // Options that take a value, each with the action that stores it. The lambdas write to the local
  // options by reference, so the map must not outlive this function.
  const std::map<std::string, std::function<void(const std::string&)>> valued = {
      {"--frames", [&](const std::string& v) { options.frames = v; }},
      {"--codec", [&](const std::string& v) { options.codec = v; }},
      {"--quality", [&](const std::string& v) { options.quality = Number("--quality", v, 1, 100); }},
      {"--period", [&](const std::string& v) { options.period = Number("--period", v, 0, 65535); }},
      {"--sound", [&](const std::string& v) { options.sound = v; }},
  };
  for (size_t i = 2; i < args.size(); ++i) {
    const auto option = valued.find(args[i]);
    if (args[i] == "--rgb") {
      options.rgb = true;
    } else if (option == valued.end()) {
      Fail("unknown option " + args[i], 2);
    } else if (i + 1 == args.size()) {
      Fail(args[i] + " needs a value", 2);
    } else {
      // Takes the next argument as the value, whatever it looks like, and steps over it. An option
      // given twice keeps its last value.
      option->second(args[++i]);
    }
  }
  if (options.frames.empty()) Fail("build needs --frames DIR", 2);
  if (options.codec != "jp" && options.codec != "xv" && options.codec != "ix") Fail("--codec is jp, xv or ix", 2);
  return options;
}

std::unique_ptr<CPictureEncoder> MakeEncoder(const BuildOptions& options) {
  if (options.codec == "jp") return std::make_unique<CJpegEncoder>(options.quality);
  if (options.codec == "xv") return std::make_unique<CXvidEncoder>(options.quality, options.period);
  // The remaining case is ix, as ParseBuild admits no other codec name.
  return std::make_unique<CIxPictureEncoder>(options.quality);
}

// The sound as the player reads it: one VKT stream that runs 32 display
// periods ahead of the pictures. Frame 0 carries the 32-byte header and the
// sound of periods 0 to 31 in 32 equal portions, frame k the portion of
// period k + 31, so the stream covers frames + 31 periods.
class CSoundTrack {
 public:
  static constexpr size_t kAhead = 32;

  CSoundTrack(const std::string& wav, size_t frames, int period) {
    vkt::Pcm pcm;
    std::string error;
    if (!vkt::ReadWave(wav, pcm, error)) Fail(error);
    // One byte of codes holds two mono samples or one stereo pair.
    const double perPeriod = pcm.rate * (period ? period / 200.0 : 1 / 15.0);
    // Bytes of codes per period, rounded to the nearest and at least 1. Those 882 samples make 441
    // bytes in mono and 882 in stereo.
    m_portion = std::max<size_t>(1, size_t(perPeriod / (pcm.channels == 2 ? 1 : 2) + 0.5));
    const size_t samplesPerByte = 2;  // mono samples or stereo channels
    // Cuts or pads with zeros to the exact length Chunk will slice. Ten frames at 441 bytes need
    // (10 + 31) * 441 * 2 = 36162 samples.
    pcm.samples.resize((frames + kAhead - 1) * m_portion * samplesPerByte, 0);
    if (!vkt::Encode(pcm, m_vkt, error)) Fail(wav + ": " + error);
  }

  std::vector<uint8_t> Chunk(size_t frame) const {
    // The slices join without gap or overlap. With a portion of 441, frame 0 takes bytes 0 to
    // 14143 (32 + 32 * 441 of them) and frame 1 starts at 14144. The frame must be below the count
    // given to the constructor, or the slice runs past the stream.
    const size_t start = frame == 0 ? 0 : kVktHeaderBytes + (frame + kAhead - 1) * m_portion;
    const size_t end = frame == 0 ? kVktHeaderBytes + kAhead * m_portion : start + m_portion;
    return {m_vkt.begin() + long(start), m_vkt.begin() + long(end)};
  }

 private:
  std::vector<uint8_t> m_vkt;
  size_t m_portion = 0;
};

int Build(const BuildOptions& options) {
  const std::vector<fs::path> files = FrameFiles(options.frames);
  // The frame count is a 16-bit field in the movie header.
  if (files.size() > 0xFFFF) Fail("a movie holds at most 65535 frames, " + options.frames + " has " + std::to_string(files.size()));
  std::unique_ptr<CPictureEncoder> encoder = MakeEncoder(options);
  std::unique_ptr<CSoundTrack> sound;
  // Made before the pictures because its length depends on the total number of frames.
  if (!options.sound.empty()) sound = std::make_unique<CSoundTrack>(options.sound, files.size(), options.period);
  CYvmWriter::Header header;
  header.soundPresent = sound != nullptr;
  header.trackCount = sound ? 1 : 0;
  std::unique_ptr<CYvmWriter> writer;
  for (size_t index = 0; index < files.size(); ++index) {
    const fs::path& file = files[index];
    const Picture picture = ReadPicture(file);
    const std::string name = file.filename().string();
    // The first picture fixes the movie's size, so the codec's size check and the writer wait for
    // it; later pictures are compared with the header instead.
    if (!writer) {
      const std::string problem = encoder->SizeProblem(picture.width, picture.height);
      if (!problem.empty()) Fail(name + ": " + problem);
      header.width = picture.width;
      header.height = picture.height;
      header.period = options.period;
      header.rgbOrder = options.rgb;
      writer = std::make_unique<CYvmWriter>(header);
    } else if (picture.width != header.width || picture.height != header.height) {
      Fail(name + " is " + std::to_string(picture.width) + "x" + std::to_string(picture.height) + ", the movie " +
           std::to_string(header.width) + "x" + std::to_string(header.height));
    }
    writer->BeginFrame();
    writer->AddChunk(encoder->Tag(), 0, encoder->Encode(picture));
    if (sound) writer->AddChunk("AA", 0, sound->Chunk(index));
    // A record's size is held in 24 bits, which sets this limit.
    if (!writer->EndFrame()) Fail(name + ": the frame record passes 16 MB");
  }
  // The output name first reaches the writer here, so a failure in an earlier frame leaves an
  // existing file alone.
  if (!writer->WriteFile(options.out)) Fail(options.out + ": cannot write");
  return 0;
}

// Keeps odd tag bytes from upsetting the terminal; the uint8_t parameter keeps the value in the
// range isprint accepts.
char Printable(uint8_t c) { return std::isprint(c) ? static_cast<char>(c) : '?'; }

// Lists every chunk as it lies in the file, and says where the file leaves
// the format, which the player passes over without a word.
int List(const std::string& path) {
  const std::vector<uint8_t> movie = ReadFile(path);
  // Must come before the header fields are read, and it also keeps the later size - at subtraction
  // from wrapping.
  if (movie.size() < size_t(kYvmHeaderSize)) Fail(path + ": shorter than a movie header");
  const uint8_t* h = movie.data();
  const int frames = LoadLe16(h + 16);
  const uint32_t period = LoadLe16(h + 24);
  std::printf("size %ux%u frames %d period %u tracks %u sound %s order %s\n", unsigned(LoadLe16(h + 8)), unsigned(LoadLe16(h + 10)), frames,
              period, h[5], h[6] ? "yes" : "no", h[4] ? "RGB" : "BGR");
  size_t at = kYvmHeaderSize;
  for (int frame = 0; frame < frames; ++frame) {
    if (movie.size() - at < 4) Fail(path + ": frame " + std::to_string(frame) + " is missing");
    // The low 24 bits are the record's size, counting these four bytes; the top byte is masked
    // off.
    const uint32_t record = LoadLe32(movie.data() + at) & 0xFFFFFF;
    // A size below 4 would make the area computation wrap. The upper bound keeps at from passing
    // the end of the file.
    if (record < 4 || record > movie.size() - at) {
      Fail(path + ": frame " + std::to_string(frame) + " has a record size of " + std::to_string(record) + " bytes");
    }
    std::printf("frame %d: %u bytes\n", frame, record);
    const uint8_t* chunks = movie.data() + at + 4;
    const size_t area = record - 4;
    for (size_t offset = 0; offset < area;) {
      const uint8_t* chunk = chunks + offset;
      // With fewer than 8 bytes left there is no whole chunk header, and the 0 sends it to the
      // error below.
      const uint32_t size = area - offset >= 8 ? LoadLe32(chunk) : 0;
      // Rounded up in 64 bits, since a size near 4 GB would wrap to a small number in 32.
      const uint64_t aligned = (uint64_t(size) + 3) & ~uint64_t(3);
      if (size < 8 || aligned > area - offset) {
        Fail(path + ": frame " + std::to_string(frame) + ": the chunk at byte " + std::to_string(offset) + " does not fit its record");
      }
      // A size that is no multiple of 4 already ends at the payload: 13 gives 5 bytes. Otherwise
      // the low two bits of byte 7 count the padding: size 16 with 3 there also gives 5. Size 8
      // with padding 3 gives -3, which is listed as 0 with a note.
      const int payload = int(size) - 8 - (size % 4 != 0 ? 0 : chunk[7] & 3);
      std::printf("  %c%c channel %u payload %d%s\n", Printable(chunk[4]), Printable(chunk[5]), chunk[6],
                  std::max(payload, 0), payload < 0 ? " (its padding passes its end: the player skips it)" : "");
      // Moves by at least 8, thanks to the size check, so the loop ends, and never beyond the
      // record.
      offset += aligned;
    }
    at += record;
  }
  // Extra bytes are mentioned but are no error.
  if (at != movie.size()) std::printf("%zu bytes after the last frame\n", movie.size() - at);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return tool::Main("movtool", kUsage, argc, argv, [](const std::vector<std::string>& args) {
    if (args[0] == "list" && args.size() == 2) return List(args[1]);
    if (args[0] == "build") return Build(ParseBuild(args));
    // No command matched. Wrong options after build do not come here, as ParseBuild reports them
    // itself.
    return -1;
  });
}
