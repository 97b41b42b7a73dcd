/*
 * Runs a movie as a screen item, from opening the file to painting frames with subtitles over
 * them. Create drops what the item held before it opens the new movie, so subtitles are loaded
 * after it. Play then starts the movie, Update blocks on its next frame, and OnPaint presents that
 * frame or, once the movie has stopped, marks the item finished. The movie's clock selects the
 * subtitle, and the reader's cursor only moves forward until Play rewinds it.
 */
#include "video/VideoItem.h"

#include "base/Log.h"
#include "base/Rect.h"
#include "core/Core.h"
#include "files/FileManager.h"
#include "platform/system/Random.h"
#include "platform/system/Time.h"
#include "text/FontSet.h"
#include "video/Movie.h"
#include "video/SubtitleReader.h"

namespace {

CVideoItem* MakeVideoItem() { return new CVideoItem; }

// The subtitles' box: the whole width, down to 95% of the screen's height,
// the text centred at its bottom, in opaque white.
constexpr float kSubtitleBoxHeight = 0.95f;
constexpr uint32_t kSubtitleColour = 0xFFFFFFFFu;

}  // namespace

CVideoItem::Factory CVideoItem::s_factory = &MakeVideoItem;

CVideoItem::CVideoItem() : CItem(kItemVideo) {}

// The shared random generator is reseeded from the clock here, so numbers drawn after a video
// depend on when the item was destroyed.
CVideoItem::~CVideoItem() {
  CVideoItem::Release();
  plat::SharedRandom().Seed(plat::TimeMilliseconds());
}

void CVideoItem::Release() {
  m_movie.reset();
  ClearSubtitles();
  CItem::Release();
}

bool CVideoItem::Create(const std::string& name, const void* owner, const char* file, float x, float y,
                        float width, float height, bool showSubtitles, bool clearBorders) {
  if (owner == nullptr || file == nullptr || width <= 0 || height <= 0) return false;
  m_created = false;
  m_clearBorders = clearBorders;
  // Runs after the argument checks, so a call refused there leaves the current movie and subtitles
  // in place.
  Release();
  m_file = file;
  CCore* core = GetCore();
  // Held locally until opening succeeds: on an exception the object is freed and m_movie stays
  // null, which makes Play return false.
  auto movie = std::make_unique<CYvmMovie>();
  std::string path;
  if (core->GetFileManager().GetDiskPath(path, file)) {
    // A movie that cannot be opened ends this item, not the game.
    try {
      movie->Open(path);
    } catch (const Talmor::CMovieException& failure) {
      LogMessage("Erreur( CVideoItem \\ Create ) : %s : %s !\n", file, failure.what());
      return false;
    }
  }
  m_movie = std::move(movie);
  const float screenWidth = core->GetScreenWidth(), screenHeight = core->GetScreenHeight();
  // Sizes are fractions of the screen: a 512-pixel movie on a 1024-pixel screen gives w = 0.5, and
  // x = -1 becomes 0.25.
  const float w = screenWidth > 0 ? float(m_movie->GetWidth()) / screenWidth : 0.0f;
  const float h = screenHeight > 0 ? float(m_movie->GetHeight()) / screenHeight : 0.0f;
  if (x == -1.0f) x = (1.0f - w) / 2.0f;
  if (y == -1.0f) y = (1.0f - h) / 2.0f;
  if (!Init(name, x, y, w, h)) return false;
  m_created = true;
  m_showSubtitles = showSubtitles;
  m_status = kReady;
  return true;
}

bool CVideoItem::Play() {
  if (!m_movie) {
    m_status = kFinished;
    return false;
  }
  if (m_reader != nullptr) m_reader->Rewind();
  m_movie->Play();
  m_status = kPlaying;
  return true;
}

bool CVideoItem::Stop() {
  if (!m_movie) {
    m_status = kFinished;
    return false;
  }
  m_movie->Stop();
  m_status = kReady;
  return true;
}

int CVideoItem::Update(int gameTimeMs) {
  const int previous = CItem::Update(gameTimeMs);
  if (m_movie) m_movie->WaitFrame();
  return previous;
}

void CVideoItem::OnPaint() {
  if (!m_movie) return;
  CCore* core = GetCore();
  if (m_movie->GetState() == kMovieStopped) {
    core->StartTransition(kEndTransition);
    m_status = kFinished;
    return;
  }
  const float screenWidth = core->GetScreenWidth(), screenHeight = core->GetScreenHeight();
  // Right and bottom are the last pixels inside: with m_x 0.25 and m_width 0.5 on 1024 pixels, the
  // edges are 256 and 767, which is 512 pixels.
  const CRect rect(int(screenWidth * m_x + 0.5f), int(screenHeight * m_y + 0.5f),
                   int((m_width + m_x) * screenWidth) - 1, int((m_height + m_y) * screenHeight) - 1);
  if (m_drawSurface != nullptr) m_movie->Present(*m_drawSurface, rect, m_clearBorders);
  m_status = kPlaying;
  if (m_showSubtitles && m_reader != nullptr) PaintSubtitle();
}

void CVideoItem::PaintSubtitle() {
  m_shownSubtitle = m_reader->GetText(m_movie->GetTime());
  CCore* core = GetCore();
  CFontSet* fonts = core->GetFontSet();
  if (m_shownSubtitle.empty() || !m_hasSubtitleText || fonts == nullptr || m_drawSurface == nullptr) return;
  const int width = core->GetScreenWidth();
  const int height = int(core->GetScreenHeight() * kSubtitleBoxHeight + 0.5f);
  fonts->DrawText(m_drawSurface, m_shownSubtitle.c_str(), static_cast<unsigned char>(m_subtitleFont),
                  &kSubtitleColour, 0, 0, width, height, HA_CENTER, VA_BOTTOM, false);
}

bool CVideoItem::LoadSubtitles(const char* file, int textStyle, CSubtitleReader* reader) {
  ClearSubtitles();
  if (reader != nullptr) {
    m_reader = reader;
  } else {
    m_reader = new CSrtSubtitleReader;
    m_ownsReader = true;
  }
  CFontSet* fonts = GetCore()->GetFontSet();
  // On this failure the reader stays set, but m_hasSubtitleText is still false, so PaintSubtitle
  // draws nothing.
  if (fonts == nullptr || fonts->GetFont(static_cast<unsigned char>(textStyle)) == nullptr) return false;
  m_subtitleFont = textStyle;
  m_hasSubtitleText = true;
  if (file != nullptr) m_reader->Load(GetCore()->GetFileManager(), file);
  return true;
}

void CVideoItem::ClearSubtitles() {
  // Only a reader made by LoadSubtitles is deleted; a caller's reader is just forgotten. Resetting
  // the pointer and flag lets Release and LoadSubtitles call this repeatedly without a second
  // delete.
  if (m_ownsReader) delete m_reader;
  m_reader = nullptr;
  m_ownsReader = false;
  m_hasSubtitleText = false;
  m_shownSubtitle.clear();
}
