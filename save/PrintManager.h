#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/print/PrintDevice.h"

// The sizes of a printed page, in thousandths of its printable height H (and
// of its width W for the side margins), truncated.
struct PageMetrics {
  int mx = 0;   // side margins
  int my = 0;   // top and bottom margins, the body font and the gaps
  int h36 = 0;  // the chapter's line and font
  int h30 = 0;  // the sub-chapter's line
  int h28 = 0;  // the sub-chapter's font
  int h26 = 0;  // the title's line and font
  int h16 = 0;  // a caption line, the picture title's line
  int h14 = 0;  // the caption's and picture title's font
  int hp = 0;   // a picture on a page with text
  static PageMetrics For(int width, int height);
};

// The seven texts of a printed card; any may be null.
struct CardTexts {
  const char* chapter = nullptr;
  const char* subChapter = nullptr;
  const char* title = nullptr;
  const char* body = nullptr;
  const char* caption = nullptr;
  const char* pictureTitle = nullptr;
  const char* picture = nullptr;
};

// Where the parts of a card's first page go.
struct CardLayout {
  bool chapter = false, subChapter = false, text = false, picture = false, caption = false;
  plat::PrintRect chapterLine, subChapterLine, titleLine, picturePlace, captionBox, pictureTitleLine, body;
  static CardLayout For(const PageMetrics& metrics, int width, int height, const CardTexts& texts,
                        int pictureWidth, int pictureHeight, int captionSteps);
};

// Prints encyclopedia cards, chapters, the whole encyclopedia and pictures of
// the game's screen on the default printer, each job a document of its own.
// The core makes it on demand (CCore::BuildPrintManager). Page sizes are
// fractions of the printer's page; pictures may be printed in grey.
class CPrintManager {
 public:
  // Opens the printer of a job at a print quality (-4 high to -1 draft);
  // null, with the reason, when there is none.
  using PrinterOpener = std::unique_ptr<plat::PrintDevice> (*)(int quality, std::string& why);
  // The game's screen as a picture; an empty picture when there is none (a
  // minimised window).
  using ScreenSource = plat::PrintImage (*)();
  static void SetPrinterOpener(PrinterOpener opener) { s_printerOpener = opener; }
  static void SetScreenSource(ScreenSource source) { s_screenSource = source; }

  // Tests give the core print managers of their own; by default it gets this class.
  using Factory = CPrintManager* (*)();
  static void SetFactory(Factory factory) { s_factory = factory; }
  static CPrintManager* Make();

  static constexpr int kMaxBodyPieces = 10;
  static constexpr int kMaxCaptionSteps = 4;

  CPrintManager() = default;
  virtual ~CPrintManager() { ReleasePrinter(); }
  CPrintManager(const CPrintManager&) = delete;
  CPrintManager& operator=(const CPrintManager&) = delete;

  virtual bool Create();
  bool CreatePrinter();
  bool ReleasePrinter();

  bool PrintCard(const CardTexts& texts);
  bool PrintChapter(uint32_t chapter, bool pictures);
  bool PrintDatabase(bool pictures);
  bool PrintScreenshot();
  // Into the open document: false, and nothing printed, without a printer,
  // without a text or a picture part to print, or when the picture cannot
  // be read.
  bool PrintCardPages(const CardTexts& texts);
  bool PrintChapterCards(uint32_t chapter, bool pictures);

  void SetGreyscale(bool grey) { m_greyscale = grey; }
  bool GetGreyscale() const { return m_greyscale; }
  void SetQuality(int quality) { m_quality = quality; }
  int GetQuality() const { return m_quality; }
  plat::PrintDevice* GetPrinter() const { return m_printer.get(); }
  // The last job's outcome, for the player: the file its document was
  // written to (empty when none was), and why it failed (empty when it did
  // not; a document written but not sent to the printer has both).
  const std::string& GetPrintedFile() const { return m_printedFile; }
  const std::string& GetPrintError() const { return m_printError; }

  // Drops "@", "[" and "]", and the digits of a link's card number between
  // "@" and "["; false, leaving the text whole, for a number of more than 15
  // digits.
  static bool StripLinks(std::string& body);
  // How much of the text, cut at a blank or tab, fits the rectangle in the
  // font of that height: `length` bytes, and `rest` at the text after the
  // blanks of the cut (null when the text ends, or when not even the first
  // word fits, which gives length 0). False when the text was cut.
  static bool FitText(std::string_view text, plat::PrintDevice& device, const plat::PrintRect& rect, int fontHeight,
                      size_t& length, const char*& rest);
  // Grey = 0.299 red + 0.587 green + 0.144 blue (the blue weight as the
  // printed cards have always had it), over packed B, G, R pixels.
  static bool ConvertToGrey(uint8_t* pixels, int pixelsPerRow, int rows);
  // The picture's rectangle, centred on a page of W x H with its aspect kept.
  static plat::PrintRect FitScreenshot(int width, int height, int screenWidth, int screenHeight);

 private:
  bool RunJob(const char* name, const std::function<bool()>& print);
  // The card's picture, decoded; an empty picture, logged, when it cannot be read.
  plat::PrintImage LoadPicture(const char* file) const;
  std::string CutBody(const char* body, const plat::PrintRect& first, std::vector<std::string_view>& pieces);
  int CaptionSteps(const char* caption, int width, const PageMetrics& metrics);
  void DrawPage(const CardTexts& texts, const CardLayout& layout, const PageMetrics& metrics,
                const plat::PrintImage& picture, std::string_view firstPiece);
  void StartBlankPage();
  void DrawLine(const char* text, const plat::PrintRect& line, int fontHeight, plat::TextPlacement placement);

  static inline Factory s_factory = nullptr;
  static inline PrinterOpener s_printerOpener = nullptr;
  static inline ScreenSource s_screenSource = nullptr;

  std::unique_ptr<plat::PrintDevice> m_printer;
  int m_quality = -3;
  bool m_greyscale = false;
  std::string m_printedFile;
  std::string m_printError;
};
