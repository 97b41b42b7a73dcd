#pragma once

#include <memory>
#include <string>

#include "scene/Item.h"

class CMovie;
class CSubtitleReader;

// The item that shows a movie: it places the movie at its own size on the
// screen (centred on request), waits for each new frame once per game frame,
// presents it into the back buffer with black borders and, with subtitles
// on, draws the subtitle of the movie's time over it. The core plays one at
// a time through the factory (tests put a fake in). Main thread only.
class CVideoItem : public CItem {
 public:
  // 3 after construction, 0 after Create and Stop, 1 while the movie plays
  // and is presented, 2 once it has ended or when there is no movie.
  enum Status { kReady = 0, kPlaying = 1, kFinished = 2, kConstructed = 3 };
  // The screen transition the item asks for when its movie has stopped.
  static constexpr int kEndTransition = 35;

  using Factory = CVideoItem* (*)();
  static void SetFactory(Factory factory) { s_factory = factory; }
  static CVideoItem* Make() { return s_factory != nullptr ? s_factory() : nullptr; }

  CVideoItem();
  ~CVideoItem() override;

  void Release() override;
  void OnPaint() override;
  // Waits for the movie's next frame: a playing movie paces the game.
  int Update(int gameTimeMs) override;

  // Opens the movie at its own size; `width` and `height` only have to be
  // positive, x or y of -1 centre it. False for a missing owner or file, a
  // size not above 0, or a movie that cannot be opened (logged). A file
  // that has no disk path leaves the item without a movie: it ends at its
  // first paint.
  virtual bool Create(const std::string& name, const void* owner, const char* file, float x, float y,
                      float width, float height, bool showSubtitles, bool clearBorders);
  virtual int GetStatus() const { return m_status; }
  // False, with status 2, when there is no movie.
  virtual bool Play();
  virtual bool Stop();
  // Subtitles from a file of numbered entries, drawn in font `textStyle`;
  // `reader` (kept by the caller) replaces the item's own reader. A missing
  // file only leaves the subtitles empty.
  virtual bool LoadSubtitles(const char* file, int textStyle, CSubtitleReader* reader = nullptr);
  void ClearSubtitles();

  CMovie* GetMovie() const { return m_movie.get(); }
  // The subtitle the last paint drew (empty when none).
  const std::string& GetShownSubtitle() const { return m_shownSubtitle; }

 private:
  void PaintSubtitle();

  std::unique_ptr<CMovie> m_movie;
  CSubtitleReader* m_reader = nullptr;
  bool m_ownsReader = false;
  bool m_hasSubtitleText = false;
  int m_subtitleFont = 1;
  std::string m_shownSubtitle;
  std::string m_file;
  int m_status = kConstructed;
  bool m_created = false;
  bool m_showSubtitles = false;
  bool m_clearBorders = true;

  static Factory s_factory;
};
