/*
 * Lays out encyclopedia cards and the game's last frame on pages and draws them through a
 * PrintDevice. PrintCard, PrintChapter, PrintDatabase and PrintScreenshot go through RunJob, which
 * opens a printer, starts a document, runs the drawing lambda and ends the document, so the
 * methods that draw rely on the m_printer it has set. For a card, the picture is decoded first,
 * PageMetrics turns the page size into font and line heights, CardLayout places the parts, CutBody
 * splits the body, and DrawPage draws the first page. m_printedFile and m_printError keep the
 * outcome of the last job.
 */
#include "save/PrintManager.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <vector>

#include "base/Log.h"
#include "core/Core.h"
#include "display/Blit.h"
#include "display/DirectDrawWindow.h"
#include "files/FileManager.h"
#include "platform/jpeg/JpegDecoder.h"
#include "platform/print/PdfPrintDevice.h"
#include "save/DataBase.h"

namespace {

// 67,108,864 pixels, which at three bytes each bounds the decoded buffer of LoadPicture to 192
// MiB.
constexpr uint64_t kMaxPicturePixels = 64ull << 20;

// The dots per inch of a print quality: -4 high, -3 medium, -2 low, -1 draft.
int DotsPerInch(int quality) {
  switch (quality) {
    case -4: return 600;
    case -3: return 300;
    case -2: return 150;
    default: return 75;
  }
}

// The printer of this system: PDF files in the folder that config.ini names
// (sPrintFolder), else in the user's documents; bPrintSend=1 also hands each
// file to the default printer.
std::unique_ptr<plat::PrintDevice> OpenPdfPrinter(int quality, std::string& why) {
  plat::PdfPrinterSettings settings;
  std::string value;
  settings.folder = GetCore()->GetMemoVar("sPrintFolder", value) ? std::filesystem::path(value)
                                                                  : plat::DefaultPrintFolder();
  // The value is compared only if the variable was found, so a folder name left in it by the call
  // above is not taken for the flag.
  settings.sendToPrinter = GetCore()->GetMemoVar("bPrintSend", value) && value == "1";
  settings.dotsPerInch = DotsPerInch(quality);
  return plat::PdfPrintDevice::Open(settings, why);
}

// The last frame of the game's window, as it was drawn into the back buffer.
plat::PrintImage ReadBackBuffer() {
  CSurface& back = CDirectDrawWindow::BackSurface;
  plat::PrintImage image;
  // The empty image is the signal that PrintScreenshot tests for before it opens a printer.
  if (back.width == 0 || back.height == 0) return image;
  // With red in the highest byte and blue in the lowest, the bytes lie in memory as B, G, R, the
  // order ConvertToGrey reads.
  const CPixelFormat bgr(24, PF_RGB, 0, 0xFF0000, 0xFF00, 0xFF, 0);
  image.width = int(back.width);
  image.height = int(back.height);
  image.pixels.resize(size_t(image.width) * size_t(image.height) * 3);
  // The surface writes straight into the image's vector, so the vector has to be at its full size
  // before this and must not be resized while the surface is in use.
  CMemorySurface copy(back.width, back.height, bgr, image.pixels.data());
  ConvertSurfaceLocked(copy, back, false, 0);
  return image;
}

// The places where a body may be cut. A line feed is not one of them, so a cut falls only at a
// blank or a tab.
bool IsBreak(char c) { return c == ' ' || c == '\t'; }

// The part of the picture: its file and its title.
bool HasPicturePart(const CardTexts& texts) { return texts.picture != nullptr && texts.pictureTitle != nullptr; }
bool HasTextPart(const CardTexts& texts) { return texts.title != nullptr && texts.body != nullptr; }

// The picture `height` high, narrowed to the width between the side margins.
void SizePicture(plat::PrintRect& place, int height, double aspect, int width, const PageMetrics& metrics) {
  // place.top must be set by the caller. On a page 1000 wide with margins of 20, a picture of
  // aspect 4 asked to be 316 high would be 1264 wide; it is narrowed to 960, its height drops to
  // 240, and it runs from 20 to 980.
  int pictureWidth = int(height * aspect);
  const int widest = width - 2 * metrics.mx;
  if (pictureWidth > widest) {
    pictureWidth = widest;
    height = int(widest / aspect);
  }
  place.left = (width - pictureWidth) / 2;
  place.right = place.left + pictureWidth;
  place.bottom = place.top + height;
}

void MoveDown(plat::PrintRect& rect, int by) {
  rect.top += by;
  rect.bottom += by;
}

}  // namespace

PageMetrics PageMetrics::For(int width, int height) {
  // Multiplying before dividing keeps the precision, and the division truncates: a height of 3300
  // gives my 66, h36 118 and hp 1042. The values below must stay in the order of the struct's
  // fields.
  const auto part = [](int size, unsigned thousandths) { return int(unsigned(size) * thousandths / 1000); };
  return {part(width, 20),  part(height, 20), part(height, 36), part(height, 30), part(height, 28),
          part(height, 26), part(height, 16), part(height, 14), part(height, 316)};
}

CardLayout CardLayout::For(const PageMetrics& m, int width, int height, const CardTexts& texts, int pictureWidth,
                           int pictureHeight, int captionSteps) {
  CardLayout layout;
  layout.text = HasTextPart(texts);
  // The size test also keeps the aspect below from dividing by a height of zero.
  layout.picture = HasPicturePart(texts) && pictureWidth > 0 && pictureHeight > 0;
  layout.caption = layout.picture && texts.caption != nullptr;
  layout.chapter = texts.chapter != nullptr;
  // A sub-chapter without a chapter is not shown, as its line hangs below the chapter's.
  layout.subChapter = layout.chapter && texts.subChapter != nullptr;
  int headerBottom = m.my;
  if (layout.chapter) {
    layout.chapterLine = {m.mx, m.my, width - m.mx, m.my + m.h36};
    headerBottom = layout.chapterLine.bottom;
  }
  if (layout.subChapter) {
    layout.subChapterLine = {m.mx, headerBottom, width - m.mx, headerBottom + m.h30};
    headerBottom = layout.subChapterLine.bottom;
  }
  // On a page 1000 high the chapter takes 20 to 56 and the sub-chapter 56 to 86, so the title
  // starts at 126, two gaps lower. Without a chapter it starts at the top margin, 20.
  const int titleTop = layout.chapter ? headerBottom + 2 * m.my : m.my;
  layout.titleLine = {m.mx, titleTop, width - m.mx, titleTop + m.h26};
  int bodyTop = layout.titleLine.bottom + m.my;
  if (layout.picture) {
    const double aspect = double(pictureWidth) / pictureHeight;
    plat::PrintRect& place = layout.picturePlace;
    // Zero in the first pass of PrintCardPages, when the caption has not been measured yet.
    const int captionHeight = layout.caption ? captionSteps * m.h16 : 0;
    if (layout.text) {
      place.top = layout.titleLine.bottom + m.my;
      SizePicture(place, m.hp, aspect, width, m);
    } else {
      place.top = m.my;
      // Room is kept for the longest caption, not for captionSteps, so the picture has the same
      // width in both passes and the caption's measurement stays valid. At a height of 1000 this
      // leaves 1000 - 40 - 16 - 64 = 880.
      const int available = height - 2 * m.my - m.h16 - (layout.caption ? CPrintManager::kMaxCaptionSteps * m.h16 : 0);
      SizePicture(place, available, aspect, width, m);
    }
    layout.captionBox = {place.left, place.bottom, place.right, place.bottom + captionHeight};
    layout.pictureTitleLine = {place.left, layout.captionBox.bottom, place.right, layout.captionBox.bottom + m.h16};
    if (!layout.text) {
      // Half of the unused height, so that picture, caption and title are centred as one block. On
      // a page 1000 high, a picture of 600 with a caption of 32 and a title line of 16 moves down
      // by 156 and the block covers 176 to 824.
      const int shift = (height - 2 * m.my - place.Height() - m.h16 - captionHeight) / 2;
      for (plat::PrintRect* rect : {&place, &layout.captionBox, &layout.pictureTitleLine}) MoveDown(*rect, shift);
    }
    bodyTop = layout.pictureTitleLine.bottom + m.my;
  }
  layout.body = {m.mx, bodyTop, width - m.mx, height - m.my};
  return layout;
}

// The result is a raw pointer; the default one comes from new, so whoever receives it has to
// delete it.
CPrintManager* CPrintManager::Make() { return s_factory != nullptr ? s_factory() : new CPrintManager; }

// No printer is opened here, since RunJob opens a fresh one for each job.
bool CPrintManager::Create() { return ReleasePrinter(); }

bool CPrintManager::ReleasePrinter() {
  m_printer.reset();
  return true;
}

bool CPrintManager::CreatePrinter() {
  // The old device goes first, so that two are not open at the same time.
  ReleasePrinter();
  std::string why;
  // The quality is read at this point, so a change made with SetQuality takes effect with the next
  // job.
  m_printer = (s_printerOpener != nullptr ? s_printerOpener : &OpenPdfPrinter)(m_quality, why);
  if (m_printer == nullptr) {
    m_printError = why;
    LogMessage("CPrintManager \\ CreatePrinter : Impossible d'ouvrir l'imprimante par défaut !\n");
    LogMessage("CPrintManager \\ CreatePrinter : %s\n", why.c_str());
    return false;
  }
  return true;
}

// One document around the pages that `print` draws: its result, or false when
// the printer cannot be opened or the document not written. The outcome is
// kept for the player: the file written, or why there is none.
bool CPrintManager::RunJob(const char* name, const std::function<bool()>& print) {
  // Cleared first, so that an early return cannot leave the outcome of the job before.
  m_printedFile.clear();
  m_printError.clear();
  if (!CreatePrinter()) return false;
  plat::PrintDevice& printer = *m_printer;
  // A device from SetPrinterOpener need not be a PDF one. The pointer is then null, the errors are
  // the general texts below, and m_printedFile stays empty.
  const auto* pdf = dynamic_cast<const plat::PdfPrintDevice*>(&printer);
  if (!printer.StartDocument(name)) {
    m_printError = pdf != nullptr ? pdf->LastError() : "the document cannot be started";
    LogMessage("CPrintManager \\ %s : the document cannot be started\n", name);
    return false;
  }
  const bool printed = print();
  // Called even when nothing was drawn, so that a document once started is also ended.
  const bool ended = printer.EndDocument();
  // Taken before the failure is checked, because a document may have been written and still fail
  // to be sent on.
  if (pdf != nullptr) m_printedFile = pdf->LastFile().string();
  if (!ended) {
    m_printError = pdf != nullptr ? pdf->LastError() : "the document failed";
    LogMessage("CPrintManager \\ %s : %s\n", name, m_printError.c_str());
    return false;
  }
  if (!printed && m_printedFile.empty()) m_printError = "there was nothing to print";
  return printed;
}

bool CPrintManager::PrintCard(const CardTexts& texts) {
  return RunJob("PrintCard", [&] { return PrintCardPages(texts); });
}

bool CPrintManager::PrintChapter(uint32_t chapter, bool pictures) {
  return RunJob("PrintChapter", [&] { return PrintChapterCards(chapter, pictures); });
}

bool CPrintManager::PrintDatabase(bool pictures) {
  return RunJob("PrintDatabase", [&] {
    // All chapters go into the one document RunJob opened. The result of each is not looked at, so
    // one chapter cannot stop those after it.
    for (const uint32_t chapter : GetCore()->GetDataBase().GetChapterIndex()) PrintChapterCards(chapter, pictures);
    return true;
  });
}

bool CPrintManager::PrintChapterCards(uint32_t chapterHandle, bool pictures) {
  if (m_printer == nullptr) return false;
  const CDataBase& dataBase = GetCore()->GetDataBase();
  const CChapter* chapter = dataBase.GetChapterByHandle(chapterHandle);
  // An unknown handle draws nothing and still counts as success.
  if (chapter == nullptr) return true;
  CTextTable& textTable = GetCore()->GetTextTable();
  const auto text = [&](int id) { return textTable.GetString(uint32_t(id)); };
  for (const auto& [subHandle, subChapter] : chapter->subChapters) {
    bool first = true;
    for (const uint32_t cardHandle : subChapter.cards) {
      const CardRecord& card = *dataBase.GetCardByHandle(cardHandle);
      // Only the first card of a sub-chapter is given the two headings. The later ones pass null,
      // and their layout then moves the title up to the top margin.
      CardTexts texts{first ? text(chapter->name) : nullptr, first ? text(subChapter.name) : nullptr,
                      text(card.title), text(card.body)};
      // With pictures off these three stay null, HasPicturePart is false, and the cards are laid
      // out as text alone.
      if (pictures) {
        texts.caption = text(card.caption);
        texts.pictureTitle = text(card.pictureTitle);
        texts.picture = card.picture.c_str();
      }
      // The result is ignored so that a card whose picture cannot be read does not end the
      // chapter.
      PrintCardPages(texts);
      first = false;
    }
  }
  return true;
}

bool CPrintManager::PrintCardPages(const CardTexts& texts) {
  if (m_printer == nullptr || (!HasTextPart(texts) && !HasPicturePart(texts))) return false;
  plat::PrintImage picture;
  // A card is printed whole or not at all: without its picture it would
  // pass for a card that has none.
  if (HasPicturePart(texts)) {
    // Decoded before a page is started, so a failure leaves no half-drawn page in the document.
    picture = LoadPicture(texts.picture);
    if (picture.pixels.empty()) return false;
  }
  const int width = m_printer->Width(), height = m_printer->Height();
  const PageMetrics metrics = PageMetrics::For(width, height);
  // The caption is measured at the picture's width, which the caption's
  // steps do not change.
  CardLayout layout = CardLayout::For(metrics, width, height, texts, picture.width, picture.height, 0);
  const int steps = layout.caption ? CaptionSteps(texts.caption, layout.picturePlace.Width(), metrics) : 0;
  layout = CardLayout::For(metrics, width, height, texts, picture.width, picture.height, steps);

  std::vector<std::string_view> pieces;
  // The pieces are only views, so this string has to live until the last of them is drawn.
  const std::string body = layout.text ? CutBody(texts.body, layout.body, pieces) : std::string();
  // The first page is drawn even if no piece was cut, as for a card with only a picture.
  DrawPage(texts, layout, metrics, picture, pieces.empty() ? std::string_view() : pieces.front());
  // Piece 0 is already on the first page; each further piece gets a page of its own, so three
  // pieces make three pages.
  for (size_t i = 1; i < pieces.size(); ++i) {
    StartBlankPage();
    // Must be the font height that CutBody measured with, or the piece would no longer match the
    // page it was cut for.
    m_printer->SelectFont(metrics.my);
    m_printer->DrawText(pieces[i], {metrics.mx, metrics.my, width - metrics.mx, height - metrics.my},
                        plat::TextPlacement::Wrapped);
    m_printer->EndPage();
  }
  return true;
}

// The body without its link markup, and the pieces of it that fill the first
// page's body area and then whole pages, ten at most; the pieces point into
// the returned text.
std::string CPrintManager::CutBody(const char* body, const plat::PrintRect& first,
                                   std::vector<std::string_view>& pieces) {
  std::string stripped = body;
  StripLinks(stripped);
  const int width = m_printer->Width(), height = m_printer->Height();
  const PageMetrics metrics = PageMetrics::For(width, height);
  const plat::PrintRect page{metrics.mx, metrics.my, width - metrics.mx, height - metrics.my};
  const char* cursor = stripped.c_str();
  plat::PrintRect area = first;
  // Ends when the text is used up, when FitText reports no rest, or at kMaxBodyPieces; text beyond
  // the last piece is not drawn.
  while (cursor != nullptr && *cursor != '\0' && int(pieces.size()) < kMaxBodyPieces) {
    size_t length = 0;
    const char* rest = nullptr;
    FitText(cursor, *m_printer, area, metrics.my, length, rest);
    // Nothing fitted, so stop here instead of adding an empty piece.
    if (length == 0) break;
    pieces.emplace_back(cursor, length);
    cursor = rest;
    // Only the first piece shares its page with the headings and the picture.
    area = page;
  }
  return stripped;
}

int CPrintManager::CaptionSteps(const char* caption, int width, const PageMetrics& metrics) {
  // The same font in which DrawPage draws the caption, so that the measured height holds there.
  m_printer->SelectFont(metrics.h14);
  const int needed = m_printer->MeasureText(caption, width);
  // The smallest number of lines that holds the text. With h16 at 16, a height of 40 needs 3 steps
  // (48); a height above 48 gets 4, however tall it is.
  for (int steps = 1; steps < kMaxCaptionSteps; ++steps) {
    if (needed <= steps * metrics.h16) return steps;
  }
  return kMaxCaptionSteps;
}

void CPrintManager::StartBlankPage() {
  const plat::PrintRect page{0, 0, m_printer->Width(), m_printer->Height()};
  // Leaves the page open: the caller draws on it and has to call EndPage. The white fill comes
  // first, as it would cover anything drawn earlier.
  m_printer->StartPage();
  m_printer->FillRect(page, plat::PrintColour::White);
  m_printer->FrameRect(page, plat::PrintColour::Black);
}

void CPrintManager::DrawLine(const char* text, const plat::PrintRect& line, int fontHeight,
                             plat::TextPlacement placement) {
  m_printer->SelectFont(fontHeight);
  m_printer->DrawText(text, line, placement);
}

void CPrintManager::DrawPage(const CardTexts& texts, const CardLayout& layout, const PageMetrics& metrics,
                             const plat::PrintImage& picture, std::string_view firstPiece) {
  using plat::TextPlacement;
  StartBlankPage();
  if (layout.chapter) DrawLine(texts.chapter, layout.chapterLine, metrics.h36, TextPlacement::CentredLine);
  if (layout.subChapter) DrawLine(texts.subChapter, layout.subChapterLine, metrics.h28, TextPlacement::CentredLine);
  if (layout.text) {
    DrawLine(texts.title, layout.titleLine, metrics.h26, TextPlacement::LeftLine);
    // CutBody chose firstPiece for this font and for layout.body, so all three have to change
    // together.
    m_printer->SelectFont(metrics.my);
    m_printer->DrawText(firstPiece, layout.body, TextPlacement::Wrapped);
  }
  if (layout.picture) {
    m_printer->DrawImage(picture, layout.picturePlace);
    // Drawn after the image so that the border is not covered by it.
    m_printer->FrameRect(layout.picturePlace, plat::PrintColour::Black);
    if (layout.caption) DrawLine(texts.caption, layout.captionBox, metrics.h14, TextPlacement::Wrapped);
    DrawLine(texts.pictureTitle, layout.pictureTitleLine, metrics.h14, TextPlacement::LeftLine);
  }
  m_printer->EndPage();
}

plat::PrintImage CPrintManager::LoadPicture(const char* file) const {
  plat::PrintImage image;
  CFileManager& files = GetCore()->GetFileManager();
  int handle = -1;
  // The tests for null and empty come first, so Open gets only a real name.
  if (file == nullptr || *file == '\0' || !files.Open(handle, file, "rb")) {
    LogMessage("CPrintManager \\ LoadPicture : the picture \"%s\" cannot be opened; the card is not printed\n",
               file != nullptr ? file : "");
    return image;
  }
  // A negative size becomes 0 here; cast directly to size_t it would ask for a huge buffer.
  std::vector<uint8_t> bytes(size_t(std::max(files.GetFileSize(handle), 0)));
  // A short read counts as a failure, so a truncated file is not passed to the decoder.
  const bool read = !bytes.empty() && files.Read(handle, bytes.data(), int(bytes.size())) == int(bytes.size());
  files.Close(handle);
  plat::CJpegDecoder decoder;
  plat::JpegInfo info;
  // From here on 0 means success, and each step runs only while the code is still 0.
  int code = read ? decoder.ReadInfo(bytes.data(), bytes.size(), info) : plat::kJpegNoData;
  // The product is taken in 64 bits because it can exceed an int: 65535 x 65535 is 4,294,836,225.
  if (code == 0 && (info.width <= 0 || info.height <= 0 || uint64_t(info.width) * uint64_t(info.height) > kMaxPicturePixels)) {
    code = plat::kJpegSizeMismatch;
  }
  if (code == 0) {
    image.pixels.resize(size_t(info.width) * size_t(info.height) * 3);
    const plat::JpegTarget target{image.pixels.data(), info.width, info.height, ptrdiff_t(info.width) * 3,
                                  plat::JpegPixels::Bgr24};
    code = decoder.Decode(bytes.data(), bytes.size(), target);
  }
  if (code != 0) {
    LogMessage("CPrintManager \\ LoadPicture : the picture \"%s\" cannot be decoded (%d); the card is not printed\n",
               file, code);
    // PrintCardPages recognises failure by the empty pixels, so a partly decoded buffer must not
    // be returned.
    image.pixels.clear();
    return image;
  }
  image.width = info.width;
  image.height = info.height;
  if (m_greyscale) ConvertToGrey(image.pixels.data(), image.width, image.height);
  return image;
}

plat::PrintRect CPrintManager::FitScreenshot(int width, int height, int screenWidth, int screenHeight) {
  // Neither screen size may be zero; PrintScreenshot checks this first. A 1280 x 640 screen on a
  // 2000 x 3000 page has aspect 2: full height would need a width of 6000, so it becomes 2000 x
  // 1000 with its top at 1000.
  const double aspect = double(screenWidth) / screenHeight;
  int pictureWidth = int(aspect * height), pictureHeight = height;
  if (width < pictureWidth) {
    pictureWidth = width;
    pictureHeight = int(width / aspect);
  }
  const int left = (width - pictureWidth) / 2, top = (height - pictureHeight) / 2;
  return {left, top, left + pictureWidth, top + pictureHeight};
}

// A minimised window has no picture: its size of zero would make the page's
// rectangle a division by zero.
bool CPrintManager::PrintScreenshot() {
  plat::PrintImage screen = (s_screenSource != nullptr ? s_screenSource : &ReadBackBuffer)();
  if (screen.width <= 0 || screen.height <= 0) {
    // This path returns before RunJob, so it has to reset the outcome itself.
    m_printedFile.clear();
    m_printError = "the game's window shows no picture";
    LogMessage("CPrintManager \\ PrintScreenshot : the game's window shows no picture (minimised?); nothing printed\n");
    return false;
  }
  if (m_greyscale) ConvertToGrey(screen.pixels.data(), screen.width, screen.height);
  return RunJob("Screenshot", [&] {
    plat::PrintDevice& printer = *m_printer;
    const plat::PrintRect place = FitScreenshot(printer.Width(), printer.Height(), screen.width, screen.height);
    printer.StartPage();
    const bool drawn = printer.DrawImage(screen, place);
    if (drawn) printer.FrameRect(place, plat::PrintColour::Black);
    // The page is ended even if the image could not be drawn, to match StartPage.
    printer.EndPage();
    return drawn;
  });
}

// "see @12[Rome]!" becomes "see Rome!". Digits are dropped only after an "@", so a year in plain
// text stays.
bool CPrintManager::StripLinks(std::string& body) {
  std::string stripped;
  stripped.reserve(body.size());
  bool inNumber = false;
  int digits = 0;
  for (const char c : body) {
    if (c == '@') {
      inNumber = true;
      digits = 0;
      continue;
    }
    // The bracket ends the number, so digits in a link's words survive: "@7[Route 66]" gives
    // "Route 66".
    if (c == '[') inNumber = false;
    if (c == '[' || c == ']') continue;
    // The cast matters for accented letters: isdigit is undefined for a negative char.
    if (inNumber && std::isdigit(uint8_t(c))) {
      // The 16th digit gives up before body is assigned, which is why the caller's text stays
      // unchanged.
      if (++digits > 15) return false;
      continue;
    }
    stripped += c;
  }
  body = std::move(stripped);
  return true;
}

bool CPrintManager::FitText(std::string_view text, plat::PrintDevice& device, const plat::PrintRect& rect,
                            int fontHeight, size_t& length, const char*& rest) {
  device.SelectFont(fontHeight);
  std::vector<size_t> breaks;
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsBreak(text[i])) breaks.push_back(i);
  }
  const auto fits = [&](size_t end) {
    // Measures the text up to the break but without it; reaching exactly the bottom edge still
    // fits.
    return rect.top + device.MeasureText(text.substr(0, end), rect.Width()) <= rect.bottom;
  };
  // A longer text never takes fewer lines, so the first break that does not
  // fit is found by halving.
  const auto firstFailing =
      std::partition_point(breaks.begin(), breaks.end(), [&](size_t position) { return fits(position); });
  // Has to be tested before begin: a text without blanks has begin equal to end, and is taken
  // whole here.
  if (firstFailing == breaks.end()) {
    length = text.size();
    rest = nullptr;
    return true;
  }
  if (firstFailing == breaks.begin()) {
    length = 0;
    rest = nullptr;
    return true;
  }
  // In "one two three", if the break at 3 fits and the one at 7 does not, length is 3 and rest
  // points at "two three".
  length = *(firstFailing - 1);
  size_t next = length;
  while (next < text.size() && IsBreak(text[next])) ++next;
  // Points into the caller's own buffer, which lets CutBody go on from it. After trailing blanks
  // it points at the terminating null, and the loop there ends.
  rest = text.data() + next;
  return false;
}

bool CPrintManager::ConvertToGrey(uint8_t* pixels, int pixelsPerRow, int rows) {
  if (pixels == nullptr) return false;
  // A negative size counts as 0, so no pixel is touched.
  const size_t count = size_t(std::max(pixelsPerRow, 0)) * size_t(std::max(rows, 0));
  for (size_t i = 0; i < count; ++i, pixels += 3) {
    const float grey = 0.299f * pixels[2] + 0.587f * pixels[1] + 0.144f * pixels[0];
    // The three weights add up to 1.03, so white comes to about 262 and needs the clamp to 255;
    // without it the cast to a byte would wrap to a dark grey.
    const uint8_t level = uint8_t(std::clamp(int(grey), 0, 255));
    pixels[0] = pixels[1] = pixels[2] = level;
  }
  return true;
}
