#pragma once

#include <string>
#include <vector>

#include "game/GameModule.h"
#include "game/ModuleInterface.h"

// The close-up viewer's screen: a picture over the whole screen and a list
// of texts that the player pages through with the main interface's four
// text buttons. Its script sets the picture and the texts with commands.
class CZoomerInterface : public CModuleInterface {
 public:
  using CModuleInterface::CModuleInterface;
  ~CZoomerInterface() override;

  bool Create(const std::string& scriptFile) override;
  using CInterface::Create;
  void Update(int gameTimeMs) override;
  // "SetBackground" file, "AddText" id, "ResetText", "DisplayText"; each gives 0.
  const char* Command(const std::string& name, const std::string& arguments) override;
  void Notify(CWidget* widget, int kind, intptr_t value) override;
  bool PlayDialog(const std::string& text, int mode, int replyId, uint32_t colour, CSoundManagerEx* sounds) override;
  void StopDialog() override;

  // The root's picture, replaced; false when the picture cannot be made (the
  // screen then has none). An empty name only removes the picture.
  bool SetBackground(const std::string& file);
  const std::vector<int>& GetTexts() const { return m_texts; }
  int GetPage() const { return m_nPage; }

 private:
  void DisplayText();
  void ShowPage(int page);
  void SetPageButtons();
  void SetButtonEnabled(const char* name, bool enabled) const;

  std::vector<int> m_texts;
  int m_nPage = 0;
};

// The close-up viewer: one module for every close-up, each with its own
// interface script.
class CZoomer : public CGameModule {
 public:
  // Null takes the default script.
  CZoomer(const char* moduleScript, const char* interfaceScript);

 protected:
  std::unique_ptr<CInterface> MakeInterface(int width, int height) override {
    return std::make_unique<CZoomerInterface>(width, height, GameMainInterface());
  }
};
