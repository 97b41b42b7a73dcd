#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/GameModule.h"
#include "game/MediaBrowser.h"
#include "game/ModuleInterface.h"
#include "game/ScreenBackground.h"
#include "scene/SprItem.h"
#include "video/VideoItem.h"

class CWidget;

// The media gallery's screen: the entries of the profile's "Media.ini" and
// of the script's "AddMedia" commands as a grid of nine thumbnails a page,
// or one entry at a time over the screen's top: a picture, a video with its
// subtitles, a sound with its picture, or a comic started above the screen.
class CMediaViewerInterface : public CModuleInterface {
 public:
  static constexpr int kThumbnailsPerPage = 9;
  static constexpr int kIdleCursor = 14;
  static constexpr int kPointCursor = 9;

  using CModuleInterface::CModuleInterface;
  ~CMediaViewerInterface() override;

  bool Create(const std::string& scriptFile) override;
  using CInterface::Create;
  void End() override;
  void Update(int gameTimeMs) override;
  void Draw() override;
  // "AddMedia" line, "SetBackground" file, "FixScreenMode" [0], "SetScreenMode"
  // 1 or other; each gives "0".
  const char* Command(const std::string& name, const std::string& arguments) override;
  void Notify(CWidget* widget, int kind, intptr_t value) override;

  const CMediaBrowser& GetBrowser() const { return m_browser; }
  bool IsVideoPlaying() const { return m_bVideoPlaying; }
  int GetCursor() const { return m_nCursor; }
  // The widget of thumbnail `slot`, or null.
  CWidget* GetThumbnail(unsigned slot) const { return slot < m_apThumbs.size() ? m_apThumbs[slot] : nullptr; }
  CWidget* GetFullView() const { return m_pFullView; }
  CWidget* GetButton(CMediaBrowser::Button button) const { return m_apButtons[button]; }
  CWidget* GetExit() const { return m_pExit; }

 protected:
  virtual void CreateButtons();
  virtual void CreateThumbnails();
  virtual void LoadMediaList();
  virtual void RebuildView();
  void UpdateButtons();
  // The bar and the four navigation buttons, in pixels of a 1024 x 768 frame.
  void AddNavigation(int barY, int buttonY);
  void PlayMusic(const std::string& file);
  void StopView();

  CMediaBrowser m_browser{0};
  std::vector<CWidget*> m_apThumbs;  // owned by the root
  CWidget* m_pFullView = nullptr;
  CWidget* m_pButtonBar = nullptr;
  CWidget* m_apButtons[CMediaBrowser::kButtons] = {};
  CWidget* m_pExit = nullptr;

 private:
  void UpdateVideo(int gameTimeMs);
  void ShowGrid();
  void ShowEntry();
  void PlayVideo(const MediaEntry& entry);
  bool IsThumbOrView(const CWidget* widget) const;

  bool m_bVideoPlaying = false;
  bool m_bComicPending = false;
  std::unique_ptr<CVideoItem> m_video;
  std::unique_ptr<CSprItem> m_pFrameSprite;
  CScreenBackground m_background;
  int m_nCursor = kIdleCursor;
  bool m_created = false;
};

// The media gallery module; with another interface script, or (through a
// subclass) another screen, the slide projector.
class CMediaViewer : public CGameModule {
 public:
  // Null takes the default script.
  CMediaViewer(const char* moduleScript = nullptr, const char* interfaceScript = nullptr);

 protected:
  std::unique_ptr<CInterface> MakeInterface(int width, int height) override {
    return std::make_unique<CMediaViewerInterface>(width, height, GameMainInterface());
  }
};
