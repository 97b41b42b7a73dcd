/*
 * Draws print pages with cairo into a PDF held in memory and puts it on disk when the document
 * ends. Open checks the folder, loads the font and builds the device. StartDocument then creates
 * the surface and a context scaled so that one cairo unit is one device pixel, and the drawing
 * calls work in those units. EndDocument closes the surface, writes the collected bytes and may
 * hand the file to lp. Without an open document the context is null, and the drawing calls do
 * nothing.
 */
#include "platform/print/PdfPrintDevice.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <system_error>

#include "platform/system/Paths.h"
#include "platform/system/WholeFile.h"
#include "platform/text/CodePage.h"
#include "platform/text/FontFiles.h"

extern char** environ;

namespace plat {

namespace {

// A4 paper with a quarter inch a side that printers cannot reach.
constexpr double kPaperWidthPoints = 595.2756;
constexpr double kPaperHeightPoints = 841.8898;
constexpr double kMarginPoints = 18.0;
constexpr double kPointsPerInch = 72.0;

// The one FreeType library of the printer's fonts, kept for the process:
// cairo may hold a face after the device that made it is gone.
FT_Library FreeType() {
  // The initialiser runs once. If it fails, the null stays for the life of the process, so Open
  // tests for it each time.
  static FT_Library library = [] {
    FT_Library made = nullptr;
    return FT_Init_FreeType(&made) == 0 ? made : nullptr;
  }();
  return library;
}

// FreeType reads a memory face straight from the caller's buffer without copying it, so the bytes
// have to live as long as the face.
struct FaceData {
  FT_Face face;
  std::shared_ptr<const std::vector<uint8_t>> bytes;
};

void ReleaseFace(void* data) {
  auto* held = static_cast<FaceData*>(data);
  // The face goes first, because deleting the holder may drop the last reference to the bytes it
  // reads.
  FT_Done_Face(held->face);
  delete held;
}

// The text in UTF-8: the engine's texts are in the process code page.
std::string ToUtf8(std::string_view text) {
  const CCodePage& codePage = ProcessCodePage();
  std::string utf8;
  for (size_t i = 0; i < text.size(); ++i) {
    // A lead byte takes the next byte with it, so 0x81 0x40 becomes 0x8140 where 0x81 is a lead
    // byte. A lead byte that ends the text is decoded alone, and codes that decode to 0 are
    // dropped.
    uint32_t code = uint8_t(text[i]);
    if (codePage.IsLeadByte(uint8_t(code)) && i + 1 < text.size()) code = code << 8 | uint8_t(text[++i]);
    const char32_t c = codePage.Decode(code);
    if (c == 0) continue;
    if (c < 0x80) {
      utf8 += char(c);
    } else if (c < 0x800) {
      // U+00E9, for example, becomes 0xC3 0xA9.
      utf8 += char(0xC0 | c >> 6);
      utf8 += char(0x80 | (c & 0x3F));
    } else {
      utf8 += char(0xE0 | c >> 12);
      utf8 += char(0x80 | (c >> 6 & 0x3F));
      utf8 += char(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

std::string InQuotes(const std::filesystem::path& path) {
  std::string quoted(1, '"');
  quoted += path.string();
  quoted += '"';
  return quoted;
}

// The first "<name>-<nnn>.pdf" of the folder that does not exist yet.
std::filesystem::path FreeFileName(const std::filesystem::path& folder, const std::string& name) {
  for (int number = 1;; ++number) {
    char file[64];
    std::snprintf(file, sizeof file, "-%03d.pdf", number);
    std::filesystem::path path = folder / (name + file);
    std::error_code error;
    // symlink_status does not follow links, so a dangling link counts as a taken name. The three
    // digits are a minimum width: after 999 comes 1000.
    if (std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::not_found) return path;
  }
}

// cairo's write callback. The target is the device's m_bytes, which must stay in place until the
// surface is finished, since finishing still writes.
cairo_status_t AppendBytes(void* document, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(document)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Runs `lp -- file` without a shell and waits for it; its exit code, or -1
// when it cannot be started.
int RunLp(const std::filesystem::path& file) {
  // The argument array needs writable strings, and "--" keeps a path that begins with a dash from
  // being read as an option.
  std::string program = "lp", separator = "--", path = file.string();
  char* arguments[] = {program.data(), separator.data(), path.data(), nullptr};
  pid_t child = 0;
  if (posix_spawnp(&child, "lp", nullptr, nullptr, arguments, environ) != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  // A child ended by a signal has no exit code and counts as -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::filesystem::path DefaultPrintFolder() {
  if (const char* documents = std::getenv("XDG_DOCUMENTS_DIR"); documents != nullptr && *documents != '\0') {
    return documents;
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') return {};
  std::error_code error;
  const std::filesystem::path documents = std::filesystem::path(home) / "Documents";
  return std::filesystem::is_directory(documents, error) ? documents : std::filesystem::path(home);
}

bool IsCommandAvailable(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // Empty entries of the search path are skipped rather than taken as the current folder.
    if (!folder.empty() && access((std::filesystem::path(folder) / name).c_str(), X_OK) == 0) return true;
  }
  return false;
}

std::unique_ptr<PdfPrintDevice> PdfPrintDevice::Open(const PdfPrinterSettings& settings, std::string& error) {
  std::error_code made;
  std::filesystem::create_directories(settings.folder, made);
  // The result of create_directories is not looked at; whether files can be made in the folder is
  // what decides.
  if (settings.folder.empty() || !CanCreateFilesIn(settings.folder)) {
    error = "the folder " + InQuotes(settings.folder) + " cannot take the printed files";
    return nullptr;
  }
  const FontFileChoice choice = ChooseFontFile("Arial", 0, false, false);
  auto bytes = LoadFontFile(choice.path);
  FT_Face face = nullptr;
  if (bytes == nullptr || FreeType() == nullptr ||
      FT_New_Memory_Face(FreeType(), bytes->data(), FT_Long(bytes->size()), 0, &face) != 0) {
    error = "the font file " + InQuotes(choice.path) + " cannot be read";
    return nullptr;
  }
  // FreeType's descender is normally negative, so the difference is the full line height. With
  // ascender 1854, descender -434 and an em of 2048, the line is 2288 units, the ascent share 0.81
  // and the em share 0.895.
  const double lineUnits = double(face->ascender - face->descender);
  const double ascentShare = face->ascender / lineUnits;
  const double emShare = face->units_per_EM / lineUnits;
  cairo_font_face_t* font = cairo_ft_font_face_create_for_ft_face(face, 0);
  static cairo_user_data_key_t faceKey;
  // Ties the face and its bytes to the cairo font: ReleaseFace runs when the last reference to the
  // font goes, which may be after the device's own. The key is static because cairo tells keys
  // apart by address.
  cairo_font_face_set_user_data(font, &faceKey, new FaceData{face, bytes}, &ReleaseFace);
  return std::unique_ptr<PdfPrintDevice>(new PdfPrintDevice(settings, font, ascentShare, emShare));
}

PdfPrintDevice::PdfPrintDevice(const PdfPrinterSettings& settings, cairo_font_face_t* font, double ascentShare,
                               double emShare)
    : m_settings(settings), m_font(font), m_ascentShare(ascentShare), m_emShare(emShare) {
  const double dotsPerPoint = settings.dotsPerInch / kPointsPerInch;
  // At 300 dots per inch the printable area is 2330 x 3357 pixels, fractions cut off.
  m_width = int((kPaperWidthPoints - 2 * kMarginPoints) * dotsPerPoint);
  m_height = int((kPaperHeightPoints - 2 * kMarginPoints) * dotsPerPoint);
}

// A document still open here is dropped without being written. The constructor took over the font
// reference released here.
PdfPrintDevice::~PdfPrintDevice() {
  CloseDocument();
  cairo_font_face_destroy(m_font);
}

// Finishing the surface sends the rest of the PDF through AppendBytes, so m_bytes is complete only
// after this. The pointers are nulled, which makes a second call harmless.
void PdfPrintDevice::CloseDocument() {
  if (m_cairo != nullptr) cairo_destroy(m_cairo);
  if (m_surface != nullptr) {
    cairo_surface_finish(m_surface);
    cairo_surface_destroy(m_surface);
  }
  m_cairo = nullptr;
  m_surface = nullptr;
}

bool PdfPrintDevice::Fail(std::string reason) {
  m_error = std::move(reason);
  return false;
}

bool PdfPrintDevice::StartDocument(const std::string& name) {
  // A document left open is discarded, not saved.
  CloseDocument();
  m_error.clear();
  m_sent = false;
  m_pages = 0;
  m_file = FreeFileName(m_settings.folder, name);
  m_bytes.clear();
  m_surface = cairo_pdf_surface_create_for_stream(&AppendBytes, &m_bytes, kPaperWidthPoints, kPaperHeightPoints);
  // No creation date: the same pages make the same file.
  cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_CREATE_DATE, "");
  cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_TITLE, name.c_str());
  m_cairo = cairo_create(m_surface);
  // cairo_create returns a context in an error state rather than null, also for a failed surface,
  // so this one check covers both.
  if (cairo_status(m_cairo) != CAIRO_STATUS_SUCCESS) {
    const std::string why = cairo_status_to_string(cairo_status(m_cairo));
    CloseDocument();
    return Fail(InQuotes(m_file) + " cannot be written: " + why);
  }
  // At 300 dots per inch a pixel is 0.24 points. The translation comes before the scaling so that
  // the margin is measured in points; pixel (0, 0) then lies 18 points in from the paper's
  // top-left corner.
  const double scale = kPointsPerInch / m_settings.dotsPerInch;
  cairo_translate(m_cairo, kMarginPoints, kMarginPoints);
  cairo_scale(m_cairo, scale, scale);
  cairo_set_font_face(m_cairo, m_font);
  cairo_font_options_t* options = cairo_font_options_create();
  // Hinted metrics would be rounded to whole surface units, which are points here, or about four
  // pixels at 300 dots per inch, and would distort the widths used for wrapping.
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(m_cairo, options);
  cairo_font_options_destroy(options);
  cairo_set_line_width(m_cairo, 1.0);
  // A new context knows nothing of a font height selected earlier, so it is applied again.
  OnSelectFont(FontHeight());
  return true;
}

bool PdfPrintDevice::EndDocument() {
  if (m_cairo == nullptr) return Fail("no document is open");
  const cairo_status_t status = cairo_surface_status(m_surface);
  CloseDocument();
  if (status != CAIRO_STATUS_SUCCESS) {
    return Fail(InQuotes(m_file) + " cannot be written: " + cairo_status_to_string(status));
  }
  // A job that printed nothing leaves no file, which would be one blank page.
  if (m_pages == 0) {
    m_bytes = std::string();
    m_file.clear();
    return true;
  }
  std::string reason;
  const bool written = WriteFileAtomically(m_file, m_bytes, &reason);
  m_bytes = std::string();
  if (!written) return Fail(InQuotes(m_file) + " cannot be written: " + reason);
  // From here on the PDF is on disk and stays there, even when sending it fails and the result is
  // false.
  if (!m_settings.sendToPrinter) return true;
  if (!IsCommandAvailable("lp")) return Fail("there is no lp command to send " + InQuotes(m_file) + " to the printer");
  const int code = RunLp(m_file);
  if (code != 0) return Fail("lp could not send " + InQuotes(m_file) + " to the printer (code " + std::to_string(code) + ")");
  m_sent = true;
  return true;
}

// cairo has a current page from the start, so there is nothing to begin; the result only tells
// whether a document is open.
bool PdfPrintDevice::StartPage() { return m_cairo != nullptr; }

bool PdfPrintDevice::EndPage() {
  if (m_cairo == nullptr) return false;
  // This emits the page and clears it for the next one, while scale, font and line width carry
  // over.
  cairo_show_page(m_cairo);
  ++m_pages;
  return cairo_status(m_cairo) == CAIRO_STATUS_SUCCESS;
}

// Needs an open document; the callers check that.
void PdfPrintDevice::SetColour(PrintColour colour) {
  const double level = colour == PrintColour::White ? 1.0 : 0.0;
  cairo_set_source_rgb(m_cairo, level, level, level);
}

void PdfPrintDevice::FillRect(const PrintRect& rect, PrintColour colour) {
  if (m_cairo == nullptr) return;
  SetColour(colour);
  cairo_rectangle(m_cairo, rect.left, rect.top, rect.Width(), rect.Height());
  cairo_fill(m_cairo);
}

void PdfPrintDevice::FrameRect(const PrintRect& rect, PrintColour colour) {
  if (m_cairo == nullptr) return;
  SetColour(colour);
  // A stroke is centred on its path, so the path runs half a pixel inside. For left 10 and right
  // 20 it goes from 10.5 to 19.5, and the ink covers exactly 10 to 20.
  cairo_rectangle(m_cairo, rect.left + 0.5, rect.top + 0.5, rect.Width() - 1, rect.Height() - 1);
  cairo_stroke(m_cairo);
}

bool PdfPrintDevice::DrawImage(const PrintImage& image, const PrintRect& rect) {
  if (m_cairo == nullptr || image.width <= 0 || image.height <= 0 ||
      image.pixels.size() < size_t(image.width) * size_t(image.height) * 3) {
    return false;
  }
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
  // A failed creation also returns a surface object, which still has to be destroyed.
  if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(picture);
    return false;
  }
  cairo_surface_flush(picture);
  const int stride = cairo_image_surface_get_stride(picture);
  uint8_t* rows = cairo_image_surface_get_data(picture);
  for (int y = 0; y < image.height; ++y) {
    const uint8_t* from = image.pixels.data() + size_t(y) * size_t(image.width) * 3;
    auto* to = reinterpret_cast<uint32_t*>(rows + size_t(y) * size_t(stride));
    // RGB24 keeps red in bits 16 to 23 of a native 32-bit word: bytes B, G, R of 10, 20, 30 become
    // 0x1E140A. Destination rows advance by cairo's stride, not by the width.
    for (int x = 0; x < image.width; ++x, from += 3) to[x] = uint32_t(from[2]) << 16 | uint32_t(from[1]) << 8 | from[0];
  }
  cairo_surface_mark_dirty(picture);
  cairo_save(m_cairo);
  // The clip is set in page coordinates, before the move and stretch, and cuts off what smoothing
  // would spread past the edges.
  cairo_rectangle(m_cairo, rect.left, rect.top, rect.Width(), rect.Height());
  cairo_clip(m_cairo);
  cairo_translate(m_cairo, rect.left, rect.top);
  cairo_scale(m_cairo, double(rect.Width()) / image.width, double(rect.Height()) / image.height);
  cairo_set_source_surface(m_cairo, picture, 0, 0);
  cairo_paint(m_cairo);
  cairo_restore(m_cairo);
  cairo_surface_destroy(picture);
  return true;
}

// The height is the line's, as a Windows font's; cairo sizes fonts by the em.
void PdfPrintDevice::OnSelectFont(int height) {
  if (m_cairo != nullptr) cairo_set_font_size(m_cairo, height * m_emShare);
}

int PdfPrintDevice::TextWidth(std::string_view text) {
  if (m_cairo == nullptr) return 0;
  cairo_text_extents_t extents;
  cairo_text_extents(m_cairo, ToUtf8(text).c_str(), &extents);
  // The advance, unlike the ink width, counts trailing blanks; it is rounded to the nearest pixel.
  return int(extents.x_advance + 0.5);
}

void PdfPrintDevice::DrawTextRun(int x, int y, std::string_view text) {
  if (m_cairo == nullptr) return;
  SetColour(PrintColour::Black);
  // cairo places text by its baseline, y by the top of the line: with height 50 and ascent share
  // 0.81 the baseline is at y + 40.5.
  cairo_move_to(m_cairo, x, y + FontHeight() * m_ascentShare);
  cairo_show_text(m_cairo, ToUtf8(text).c_str());
}

}  // namespace plat
