#pragma once

#include <string>
#include <utility>
#include <vector>

// A deferred command of the core: an operation that would disturb the frame
// in progress, queued and run at the start of the next frame.
class CCoreCommand {
 public:
  enum Code {
    kStartModule = 0,
    kStopModule = 1,
    kPlayVideo = 2,
    kEndVideo = 3,
    kLoadLevel = 4,
    kSelectLevel = 5,
    kDestroyLevel = 6,
    kDestroyAllLevels = 7,
    kResetDisplay = 8,
  };

  CCoreCommand(int code, std::vector<std::string> arguments = {})
      : m_code(code), m_arguments(std::move(arguments)) {}
  virtual ~CCoreCommand() = default;

  int GetCode() const { return m_code; }
  const std::vector<std::string>& GetArguments() const { return m_arguments; }
  // The argument at `index`, or an empty text when there are fewer.
  const std::string& Argument(size_t index) const;

 private:
  int m_code;
  std::vector<std::string> m_arguments;
};
