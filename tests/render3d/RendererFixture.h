/*
 * Gives a test a 3D renderer that draws into a recording device. SetUp installs headless backends
 * and selects the device, which has to happen before MakeRenderer creates a renderer from Setup.
 * Files are looked up in the map when they are opened, so a test can fill it after the renderer
 * exists.
 */
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "display/DirectDraw.h"
#include "platform/d3d/RecordingDevice.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/input/BufferedInput.h"
#include "render3d/Renderer3D.h"

// A renderer object over a recording device selected as Direct3D's device,
// with data files served from memory.
class RendererFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDisplayBackends(std::make_unique<plat::HeadlessDisplay>(), std::make_unique<plat::HeadlessInput>());
    auto device = std::make_unique<plat::RecordingDevice>(m_caps);
    // The next line gives the device away, so this pointer just observes it.
    m_device = device.get();
    InstallDevice3D(std::move(device));
    CDirectDraw::Driver(*CDirectDraw::DriverBegin());
    CDirect3D::SetDevice(&CDirect3D::Devices().front());
  }

  void TearDown() override {
    // The renderer goes first, while the backends it was created over are still installed.
    m_renderer.reset();
    InstallDisplayBackends(nullptr, nullptr);
  }

  CRendererSetup Setup(bool hardware) {
    CRendererSetup setup;
    setup.device = hardware ? CDirect3D::Device() : nullptr;
    setup.screenWidth = 64;
    setup.screenHeight = 48;
    setup.displayFormat = CPixelFormat(PIXEL_X8R8G8B8);
    setup.zFormat = CPixelFormat(PIXEL_Z32);
    setup.openFile = [this](const std::string& name) -> std::unique_ptr<std::istream> {
      const auto file = files.find(name);
      // A null stream stands for a missing file.
      if (file == files.end()) return nullptr;
      return std::make_unique<std::istringstream>(file->second);
    };
    return setup;
  }

  CRenderer3D& MakeRenderer(bool hardware = true) {
    m_renderer = std::make_unique<CRenderer3D>();
    m_renderer->InitDevice(Setup(hardware));
    return *m_renderer;
  }

  // Read by SetUp, so a test that changes it has to call SetUp again.
  plat::DeviceCaps m_caps = plat::FullCaps();
  plat::RecordingDevice* m_device = nullptr;
  std::unique_ptr<CRenderer3D> m_renderer;
  std::map<std::string, std::string> files;
};
