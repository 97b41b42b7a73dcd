#pragma once

#include <string>

#include "scene/Item.h"

// The item that plays a movie (full screen is a video item of screen size).
// The engine core plays one at a time; video items come with the video
// subsystem, which installs the factory.
class CVideoItem : public CItem {
 public:
  enum State { kPlaying = 1, kFinished = 2 };

  using Factory = CVideoItem* (*)();
  static void SetFactory(Factory factory) { s_factory = factory; }
  static CVideoItem* Make() { return s_factory != nullptr ? s_factory() : nullptr; }

  using CItem::CItem;
  // Opens the movie over the display window at a position and size in pixels.
  virtual bool Open(const std::string& name, const std::string& file, float x, float y, float width,
                    float height) = 0;
  // True when the movie plays.
  virtual bool Play() = 0;
  virtual void Stop() = 0;
  virtual int GetState() const = 0;
  virtual bool LoadSubtitles(const std::string& file) = 0;

 private:
  static inline Factory s_factory = nullptr;
};
