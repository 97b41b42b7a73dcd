#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/print/PrintDevice.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_font_face cairo_font_face_t;

namespace plat {

// Where and how the PDF printer prints: the folder its files go to, the
// resolution of its device pixels, and whether each finished file is also
// handed to the system's default printer through the `lp` command.
struct PdfPrinterSettings {
  std::filesystem::path folder;
  int dotsPerInch = 300;
  bool sendToPrinter = false;
};

// The printer of this system: each document becomes one PDF file of A4
// pages, named after the document with the first free number
// ("PrintCard-001.pdf"), drawn with cairo in Liberation Sans (the metrics of
// Arial). The files carry no date, so the same pages give the same bytes. A
// document is drawn in memory and written whole when it ends: a game stopped
// meanwhile leaves no cut file.
class PdfPrintDevice : public PrintDevice {
 public:
  // Null, with the reason in `error`, when the folder cannot take files or
  // the font cannot be read.
  static std::unique_ptr<PdfPrintDevice> Open(const PdfPrinterSettings& settings, std::string& error);
  ~PdfPrintDevice() override;
  PdfPrintDevice(const PdfPrintDevice&) = delete;
  PdfPrintDevice& operator=(const PdfPrintDevice&) = delete;

  int Width() const override { return m_width; }
  int Height() const override { return m_height; }
  bool StartDocument(const std::string& name) override;
  // Finishes the file and, when asked, sends it to the printer; false, with
  // the reason in LastError, when either fails. A document without a page
  // leaves no file (LastFile is then empty) and sends nothing.
  bool EndDocument() override;
  bool StartPage() override;
  bool EndPage() override;
  void FillRect(const PrintRect& rect, PrintColour colour) override;
  void FrameRect(const PrintRect& rect, PrintColour colour) override;
  bool DrawImage(const PrintImage& image, const PrintRect& rect) override;

  const std::filesystem::path& LastFile() const { return m_file; }
  const std::string& LastError() const { return m_error; }
  // Whether the last document went to the printer too.
  bool WasSent() const { return m_sent; }

 protected:
  void OnSelectFont(int height) override;
  int TextWidth(std::string_view text) override;
  void DrawTextRun(int x, int y, std::string_view text) override;

 private:
  PdfPrintDevice(const PdfPrinterSettings& settings, cairo_font_face_t* font, double ascentShare, double emShare);
  void CloseDocument();
  bool Fail(std::string reason);
  void SetColour(PrintColour colour);

  PdfPrinterSettings m_settings;
  int m_width = 0;
  int m_height = 0;
  cairo_font_face_t* m_font = nullptr;
  // The font's ascent and its em in parts of its line height.
  double m_ascentShare = 0.0;
  double m_emShare = 0.0;
  cairo_surface_t* m_surface = nullptr;
  cairo_t* m_cairo = nullptr;
  std::string m_bytes;  // the document drawn so far
  std::filesystem::path m_file;
  std::string m_error;
  bool m_sent = false;
  int m_pages = 0;  // of the open document
};

// The user's documents folder (XDG_DOCUMENTS_DIR, else ~/Documents when it
// exists, else the home folder); empty without a home.
std::filesystem::path DefaultPrintFolder();

// Whether a program of that name is on the search path.
bool IsCommandAvailable(const std::string& name);

}  // namespace plat
