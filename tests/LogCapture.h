/*
 * Collects the debugger copy of the log in memory so that a test can examine it. The sink feeds
 * one static list shared by all instances, so two captures should not overlap.
 */
#pragma once

#include <string>
#include <vector>

#include "base/Log.h"
#include "platform/system/DebugOutput.h"

// Captures the engine log for one test.
class CLogCapture {
 public:
  CLogCapture() {
    s_lines.clear();
    CLog::SetEnabled(true);
    CLog::Open(nullptr, false, true);
    // The sink is set after Open, so anything Open itself sends stays out of the list.
    m_previous = plat::SetDebugSink(&CLogCapture::Capture);
  }
  ~CLogCapture() {
    plat::SetDebugSink(m_previous);
    CLog::SetEnabled(false);
  }
  // Every logged message in order, joined.
  static std::string Text() {
    std::string text;
    for (const auto& line : s_lines) text += line;
    return text;
  }
  // Searches the joined text, so a match may span two messages.
  static bool Contains(const std::string& part) { return Text().find(part) != std::string::npos; }
  static void Clear() { s_lines.clear(); }

 private:
  static void Capture(const char* text) { s_lines.emplace_back(text); }
  static inline std::vector<std::string> s_lines;
  plat::DebugSink m_previous = nullptr;
};
