#pragma once

#include <memory>
#include <string>

#include "game/ModuleInterface.h"

class CMainInterface;
class CSoundManagerEx;
class CSprItem;
class CWidget;
class CWidgetContainer;

// What every part of the workshop's screen works with: the screen's root
// widget, its script (the buttons' and the slots' events go to it, with the
// screen as their data), its sound manager and the main interface whose bar
// and texts it borrows. Positions are pixels of the 1024 x 768 layout.
class CWorkshopContext {
 public:
  // The module screens' design size.
  static constexpr int kDesignWidth = CModuleInterface::kDesignWidth;
  static constexpr int kDesignHeight = CModuleInterface::kDesignHeight;

  static float LayoutX(int x) { return CModuleInterface::DesignX(x); }
  static float LayoutY(int y) { return CModuleInterface::DesignY(y); }
  // A visible sprite of the file on the layout; null when the file fails.
  static std::unique_ptr<CSprItem> MakeSprite(const std::string& name, const std::string& file, int period,
                                              bool ownPlace);
  // The picture a widget shows: its sprite, or a button's own sprite, so
  // that what changes a frame lands on what is drawn.
  static CSprItem* SpriteOf(const CWidget* widget);
  // The widget and its item take clicks, or neither does.
  static void EnableWidget(CWidget* widget, bool on);

  // The screen is being built: its root, script, sounds and main interface
  // are known.
  void Attach(CWidgetContainer* root, int scriptHandle, void* notifyData, CSoundManagerEx* sounds,
              CMainInterface* main);
  CWidgetContainer* Root() const { return m_root; }
  CSoundManagerEx* Sounds() const { return m_sounds; }
  // Null while the workshop runs without a main interface.
  CMainInterface* Main() const { return m_main; }

  CWidget* AddWidget(const char* name, int x, int y, int width, int height, int hint) const;
  CWidget* AddButton(const char* name, int x, int y, int width, int height, int hint, const char* item,
                     const char* file, int textId) const;
  CWidget* AddSprite(const char* name, int x, int y, int width, int height, int hint, const char* item,
                     const char* file, int period) const;
  // A copy of the object's script sprite, named for its slot, its events to
  // the screen's script.
  CSprItem* CloneObject(const std::string& object, const std::string& name) const;
  // The widget shows the object under the slot's name, with the hint given.
  void SetSlotObject(CWidget* widget, const std::string& name, const std::string& object, int hint) const;
  void PlaySound(const char* name) const;

 private:
  CWidgetContainer* m_root = nullptr;  // not owned
  int m_scriptHandle = -1;
  void* m_notifyData = nullptr;
  CSoundManagerEx* m_sounds = nullptr;  // not owned
  CMainInterface* m_main = nullptr;     // not owned
};
