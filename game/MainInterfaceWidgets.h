#pragma once

#include <memory>
#include <string>

#include "scene/LinkTextItem.h"
#include "scene/Widget.h"

class CSprItem;

// A widget of the main interface's text areas: a translucent band behind
// the text (drawn by the main interface), then the text item.
class CTextAreaWidget : public CWidget {
 public:
  using CWidget::CWidget;
  void Draw() override;
  // The item's own update, without the widget's re-centring of it.
  void Update(unsigned gameTimeMs) override;
};

// The frame that shows the held object, or an object just taken: a taken
// object fades in over a second, stays, and fades out over the last second
// of its four before it leaves the frame; the held object stays opaque while
// it is held. The object shown belongs to someone else: the frame only
// points at it. Its frame and particle sprites belong to the frame.
class CObjectFrameWidget : public CWidget {
 public:
  static constexpr int kShowMs = 4000;
  static constexpr int kFadeMs = 1000;
  static constexpr int kOpaque = 31;

  CObjectFrameWidget(const std::string& name, float x, float y, float width, float height, int layoutMode,
                     int textId, bool resizable, bool drawFrame);
  ~CObjectFrameWidget() override;

  void Draw() override;
  void PreRefresh() override;
  void Refresh() override;
  void Update(unsigned gameTimeMs) override;

  // Shows the object (or nothing) for four seconds, held or taken, and makes
  // the frame visible.
  void Show(CItem* object, bool held);
  // The object leaves the frame (not deleted).
  void Detach();

  int GetFadeLevel() const { return m_fadeLevel; }
  int GetRemaining() const { return m_remaining; }
  bool IsHeldMode() const { return m_heldMode; }
  bool IsFinished() const { return m_finished; }
  bool AreParticlesOn() const { return m_particlesOn; }

 private:
  void FadeTaken(int now);
  // The frame sprites lie on the widget's corner, the particles on its centre.
  void PlaceSprites();

  int m_lastTime = 0;
  int m_remaining = 0;
  std::unique_ptr<CSprItem> m_particles;
  int m_fadeLevel = 0;
  bool m_particlesOn = false;
  bool m_finished = true;
  std::unique_ptr<CSprItem> m_holdFrame;
  std::unique_ptr<CSprItem> m_takeFrame;
  bool m_heldMode = false;
};

// The text of a multiple-choice question: one link per answer.
class CChoiceTextItem : public CLinkTextItem {
 public:
  // The item's height follows the laid-out text while it was not given one.
  bool SetChoiceText(const std::string& markedText);
};
