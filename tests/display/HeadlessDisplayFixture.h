#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/Task.h"
#include "display/DirectDraw.h"
#include "display/DirectDrawWindow.h"
#include "display/Exception.h"
#include "display/InputDispatch.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/input/BufferedInput.h"
#include "platform/system/Messages.h"

// Each test gets fresh headless backends, an idle scheduler, an empty message
// queue and the input state of start-up; the display driver "display" is
// current. OpenWindow opens a display window and runs the dispatch pass that
// activates it.
class HeadlessDisplayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    auto display = std::make_unique<plat::HeadlessDisplay>();
    auto input = std::make_unique<plat::HeadlessInput>();
    m_display = display.get();
    m_input = input.get();
    InstallDisplayBackends(std::move(display), std::move(input));
    ResetInputState();
    CTask::ResetScheduler();
    plat::ClearMessages();
    CDirectDraw::Driver(*CDirectDraw::DriverBegin());
  }

  void TearDown() override {
    m_window.reset();
    ResetInputState();
    InstallDisplayBackends(nullptr, nullptr);
    CTask::ResetScheduler();
    plat::ClearMessages();
  }

  // The full-screen modes the display offers from now on.
  void UseModes(std::vector<plat::DisplayMode> modes) {
    m_display->SetModes(std::move(modes));
    CDirectDraw::Driver(*CDirectDraw::DriverBegin());
  }

  CDirectDrawWindow& OpenWindow(int width, int height, const CPixelFormat& format, unsigned flags) {
    if (!m_window) m_window = std::make_unique<CDirectDrawWindow>();
    m_window->Open(width, height, format, flags, nullptr, "test");
    Pass();
    return *m_window;
  }

  void Pass() {
    CTask task;
    DXDispatch(task);
  }

  plat::HeadlessDisplay* m_display = nullptr;
  plat::HeadlessInput* m_input = nullptr;
  std::unique_ptr<CDirectDrawWindow> m_window;
};
