#pragma once

// A headless game whose interface script writes down, in order, the events
// that items queue for it, with the cursor and the left button set by hand.
#include <string>

#include "display/InputDispatch.h"
#include "scene/Interface.h"
#include "scene/Item.h"
#include "script/ScriptManager.h"
#include "tests/gameboot/HeadlessGame.h"

namespace gameboot {

class ItemEventGame : public HeadlessGame {
 protected:
  // The interface script to put at "Scp\Interface.scp".
  static constexpr const char* kEventScript =
      "INTERFACE = {}\n"
      "INTERFACE.events = ''\n"
      "function INTERFACE.Initialize() end\n"
      "function INTERFACE.UnInitialize() end\n"
      "function INTERFACE.Update(time) return 1 end\n"
      "function INTERFACE.ActionNotify(item, event, data, value)\n"
      "  INTERFACE.events = INTERFACE.events .. item .. ':' .. event .. ':' .. value .. ';'\n"
      "  return 1\n"
      "end\n";

  // The cursor at a pixel, and this frame's and the last frame's left button
  // (the core's flags and the input state's).
  void Mouse(int x, int y, bool down, bool wasDown) {
    MousePosition = CPoint(x, y);
    Game().m_leftButton = down;
    Game().m_previousLeftButton = wasDown;
    MouseButtons = down ? 1 : 0;
  }

  // The events the interface's script heard since the last call, as
  // "item:event:value;" each.
  std::string Events() {
    Game().GetScriptManager()->DispatchEvents();
    const std::string value = ScriptValue("INTERFACE.events");
    Game().GetScriptManager()->DoString("INTERFACE.events = ''");
    return value.size() >= 2 ? value.substr(1, value.size() - 2) : value;
  }

  // The item's events go to the interface's script.
  void NotifyInterface(CItem& item) {
    CInterface* main = Game().GetMainInterface();
    item.SetScriptHandle(main->GetScriptHandle());
    item.SetNotify(true, main);
  }
};

}  // namespace gameboot
