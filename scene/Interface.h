#pragma once

#include <string>

#include "core/ScriptObject.h"

// Called with the button the player chose in a message box.
using MessageBoxAnswer = void (*)(int button);

// The base of the main interface and of every module interface: the widgets
// drawn over the scene or the module. This is the part the engine core
// drives; interfaces themselves come with the scenes subsystem.
class CInterface : public CScriptObject {
 public:
  virtual bool PreCreate(const std::string& scriptFile) = 0;
  virtual bool Create(const std::string& scriptFile) = 0;
  virtual bool PostCreate(const std::string& scriptFile) = 0;
  using CScriptObject::Create;

  virtual void PostRender(bool complete) = 0;
  virtual void ShowDraggedItem(bool show) = 0;
  virtual void StopDialogue() = 0;
  virtual void ClearHoveredWidget() = 0;
  virtual void ShowHint() = 0;
  virtual void SetScreenSize(int width, int height) = 0;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  virtual bool IsMessageBoxOpen() const = 0;
  // The main interface's subtitle option; other interfaces answer false.
  virtual bool AreSubtitlesOn() const = 0;
  virtual void SetCenterView(bool on) = 0;

  virtual bool ShowMessageHBox(bool modal, bool buttons, int textId, float x, float y,
                               MessageBoxAnswer answer, int user, const std::string& answerScript) = 0;
  virtual bool ShowMessageTBox(bool modal, bool buttons, const std::string& text, float x, float y,
                               MessageBoxAnswer answer, int user, const std::string& answerScript) = 0;
  virtual void CloseMessageBox() = 0;
};
