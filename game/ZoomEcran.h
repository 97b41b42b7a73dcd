#pragma once

#include "game/MediaViewer.h"

// The slide projector: the gallery's single view with its buttons at the
// top, no thumbnails, no exit button and no list file. Every slide change
// plays the projector's sound and shows the slide's caption in the main
// interface's text area; a halo glows over everything.
class CZoomEcranInterface : public CMediaViewerInterface {
 public:
  using CMediaViewerInterface::CMediaViewerInterface;
  ~CZoomEcranInterface() override;

  bool Create(const std::string& scriptFile) override;
  using CInterface::Create;
  void End() override;
  void Update(int gameTimeMs) override;
  void Notify(CWidget* widget, int kind, intptr_t value) override;

  CWidget* GetHalo() const { return m_pHalo; }

 protected:
  void CreateButtons() override { AddNavigation(11, 17); }
  void CreateThumbnails() override {}
  void LoadMediaList() override {}
  void RebuildView() override;

 private:
  void BorrowMainInterface();
  void AddHalo();

  CWidget* m_pHalo = nullptr;  // owned by the root
  bool m_scrollSuspended = false;
};

class CZoomEcran : public CMediaViewer {
 public:
  CZoomEcran() : CMediaViewer(nullptr, "scp\\Ravenhold\\ZoomEcran.scp") {}

 protected:
  std::unique_ptr<CInterface> MakeInterface(int width, int height) override {
    return std::make_unique<CZoomEcranInterface>(width, height, GameMainInterface());
  }
};
