#pragma once

#include <array>
#include <cstdint>

#include "game/GameModule.h"
#include "scene/Interface.h"

class CButtonItem2;
class CWidgetContainer;

// The message box module's screen: a panel centred over the screen that
// was current, with a message and up to three buttons, each text an id of
// the text table. For 500 ms after the opening the buttons animate and
// take no answer; then a release on one sends "Clic" with its widget's
// name to the previous screen's script, whose script stops the module.
class CMsgBoxInterface : public CInterface {
 public:
  static constexpr int kOpeningMs = 500;
  static constexpr int kMenuCursor = 14;

  CMsgBoxInterface(int width, int height) : CInterface(width, height) {}
  ~CMsgBoxInterface() override;

  // Set by the module before Create: the previous screen and the ids
  // {button 1, button 2, button 3, message}, -1 for none.
  void SetContext(CInterface* previous, const std::array<int, 4>& texts) {
    m_previous = previous;
    m_texts = texts;
  }

  bool Create(const std::string& scriptFile) override;
  using CInterface::Create;
  void End() override;
  void Update(int gameTimeMs) override;
  void Draw() override;
  void Notify(CWidget* widget, int kind, intptr_t value) override;

  bool IsReady() const { return m_ready; }
  CWidgetContainer* GetPanel() const { return m_panel; }

 private:
  void AddButton(int index);
  void AddMessage();
  void ShowButtons(int frame, bool captions);
  bool IsButton(const CWidget* widget) const;

  CInterface* m_previous = nullptr;  // not owned
  std::array<int, 4> m_texts{-1, -1, -1, -1};
  CWidgetContainer* m_panel = nullptr;  // owned by the root
  bool m_ready = false;
  bool m_openingPlayed = false;
  int m_countdown = kOpeningMs;
  int m_lastTime = 0;
  bool m_created = false;
};

// The message box module: its ids are set right after the factory made it,
// before the start runs; it draws the previous screen under its own.
class CMsgBoxPuzzle : public CGameModule {
 public:
  CMsgBoxPuzzle();
  void SetTexts(int messageId, int button1, int button2, int button3);
  void Draw() override;

 protected:
  std::unique_ptr<CInterface> MakeInterface(int width, int height) override {
    return std::make_unique<CMsgBoxInterface>(width, height);
  }
  void PrepareInterface(CInterface& screen) override;

 private:
  std::array<int, 4> m_texts{-1, -1, -1, -1};  // buttons 1 to 3, then the message
};
