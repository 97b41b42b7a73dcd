/*
 * Carries two separate channels of text. Log messages are formatted at full length and go to the
 * file, the debugger output or both while the enabled flag is set; trace texts ignore that flag
 * and go to a replaceable callback, which the trace stream feeds too. SetEnabled(true) has to come
 * before Open, which otherwise returns without setting a path or a route.
 */
#include "base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <streambuf>

#include "platform/system/DebugOutput.h"

std::string CLog::s_path;
bool CLog::s_toFile = false;
bool CLog::s_toDebugger = false;
bool CLog::s_enabled = false;

namespace {

const char* const kBannerRule = "//=========================================//";
const char* const kBannerTitle = "//          Adventure engine log           //";

bool EndsWithNewline(const std::string& text) { return !text.empty() && text.back() == '\n'; }

// vsnprintf into a string of whatever length the text needs.
std::string FormatV(const char* format, va_list args) {
  // Measuring uses up an argument list, so the first pass works on a copy and the second on the
  // original.
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length <= 0) return {};
  std::string text(static_cast<size_t>(length), '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, args);
  return text;
}

}  // namespace

void CLog::SetEnabled(bool enabled) { s_enabled = enabled; }
bool CLog::IsEnabled() { return s_enabled; }

bool CLog::Open(const char* path, bool toFile, bool toDebugger) {
  if (!s_enabled) return true;
  s_toDebugger = toDebugger;
  // A null path leaves only the debugger route and writes no banner.
  if (path == nullptr) {
    s_toFile = false;
    return true;
  }
  // Opening for writing empties the old log. A failure here is ignored, and Write tries the path
  // again for each message.
  if (FILE* file = std::fopen(path, "w")) std::fclose(file);
  s_path = path;
  s_toFile = toFile;

  const std::time_t now = std::time(nullptr);
  char when[64];
  std::strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y\n", std::localtime(&now));
  LogMessage("%s", kBannerRule);
  LogMessage("%s", kBannerTitle);
  LogMessage("%s", kBannerRule);
  // The time text already ends in a newline, so Write adds none.
  LogMessage("// Debugging : %s", when);
  LogMessage("%s", kBannerRule);
  return true;
}

void CLog::Write(const char* text) {
  const std::string line = text;
  const bool newline = EndsWithNewline(line);
  if (s_toDebugger) {
    plat::OutputDebugText(line.c_str());
    if (!newline) plat::OutputDebugText("\n");
  }
  if (s_toFile) {
    // The file is opened and closed for each message, so the text is out of the program's buffers
    // even if the process dies right after.
    FILE* file = std::fopen(s_path.c_str(), "a");
    if (file == nullptr) return;
    std::fputs(line.c_str(), file);
    if (!newline) std::fputc('\n', file);
    std::fclose(file);
  }
}

void LogMessage(const char* format, ...) {
  if (!CLog::IsEnabled() || format == nullptr || *format == '\0') return;
  va_list args;
  va_start(args, format);
  const std::string text = FormatV(format, args);
  va_end(args);
  CLog::Write(text.c_str());
}

namespace {

TraceCallback g_traceCallback = TraceToDebugger;

void SendTrace(const char* text) {
  // A null callback falls back to the debugger output, so setting null does not silence the trace.
  if (g_traceCallback != nullptr) {
    g_traceCallback(text);
  } else {
    plat::OutputDebugText(text);
  }
}

// Buffers characters until a newline or 1,023 of them, then hands the text to
// the trace callback. No put area: every character reaches overflow().
class CTraceStreamBuf : public std::streambuf {
 public:
  static constexpr size_t kCapacity = 1023;

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
      Send();
      return traits_type::not_eof(c);
    }
    m_text.push_back(traits_type::to_char_type(c));
    // The newline stays in the text that is sent. A longer line arrives in pieces of 1,023
    // characters.
    if (c == '\n' || m_text.size() >= kCapacity) Send();
    return c;
  }
  int_type underflow() override { return 0; }
  // Sends nothing, so std::flush does not push out a partial line. std::endl works because it
  // first writes a newline, which overflow() sends.
  int sync() override { return 0; }

 private:
  void Send() {
    SendTrace(m_text.c_str());
    m_text.clear();
  }
  std::string m_text;
};

// Declared before the stream that points to it, so it is built first and destroyed last.
CTraceStreamBuf g_traceBuffer;
std::ostream g_traceStream(&g_traceBuffer);

}  // namespace

std::ostream& TraceStream = g_traceStream;

void TraceToDebugger(const char* text) { plat::OutputDebugText(text); }

TraceCallback SetTraceCallback(TraceCallback callback) {
  TraceCallback previous = g_traceCallback;
  g_traceCallback = callback;
  return previous;
}

TraceCallback GetTraceCallback() { return g_traceCallback; }

void Trace(const char* format, ...) {
  if (format == nullptr) return;
  // Longer texts are cut to 511 characters, unlike those of LogMessage.
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  SendTrace(text);
}
