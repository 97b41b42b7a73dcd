#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "scene/Interface.h"
#include "scene/Widget.h"

class CItem;
class CWidget;
class CWidgetContainer;

// A button of the message box: its sprite and the text id of its label
// (-1: no such button).
struct MsgBoxButtonPreset {
  std::string spriteFile;
  int textId = -1;
};

// The engine's message box: one process-wide box of widgets (a background
// sprite, a message text, up to three picture buttons with labels) that an
// interface puts into its root container and makes modal. The buttons post
// their item events to an owner script; a button released under the mouse
// also reaches the answer callback.
class CMsgBox {
 public:
  static constexpr int kButtons = 3;
  static constexpr int kPresets = 4;

  using ButtonPreset = MsgBoxButtonPreset;

  // The style, read at each build. The background stays in force until replaced.
  static void SetBackgroundFile(const std::string& file) { s_style.background = file; }
  static const std::string& GetBackgroundFile() { return s_style.background; }
  // Presets 1 to 4.
  static void SetButtonPreset(int preset, const std::string& spriteFile, int textId);
  static const ButtonPreset& GetButtonPreset(int preset);

  // Kind 0 one button (none for a literal text), 1 and 2 two buttons, 3
  // three; any other kind builds nothing. The two floats are not used.
  static void ShowWithTextId(int first, int kind, int textId, float x, float y, MessageBoxAnswer answer, int user,
                             int ownerScript);
  static void ShowWithText(int first, int kind, const std::string& text, float x, float y, MessageBoxAnswer answer,
                           int user, int ownerScript);
  // Builds the box; a button's text id -1 means no such button.
  static void Init(const std::string& message, const std::string& background,
                   const std::array<ButtonPreset, kButtons>& buttons);
  static void Destroy();

  static void Update(unsigned gameTimeMs);
  static void Draw();
  static void PreRefresh();
  static void Refresh();
  // A widget event of the interface holding the box: a release over a
  // button answers through the callback.
  static void OnWidgetEvent(CWidget* widget, int kind, intptr_t value);

  static CWidgetContainer* GetBox() { return s_box; }
  // The interface that shows the box holds it in its root meanwhile; null
  // when the box is lent already or there is none.
  static std::unique_ptr<CWidgetContainer> LendBox() { return std::move(s_kept); }
  // Takes the box back from a root; any other widget given is deleted.
  static void ReturnBox(std::unique_ptr<CWidget> box);
  // The interface whose root holds the box, if any.
  static CInterface* GetHolder() { return s_holder; }
  static void SetHolder(CInterface* holder) { s_holder = holder; }
  static CItem* GetButtonItem(int button) { return button >= 1 && button <= kButtons ? s_buttons[button - 1] : nullptr; }
  static int GetOwnerScript() { return s_ownerScript; }

 private:
  struct Style {
    std::string background;
    uint32_t textColour;
    uint32_t buttonNormal;
    uint32_t buttonFocus;
    uint32_t buttonDisabled;
    std::array<ButtonPreset, kPresets> presets;
  };

  static void Remember(int first, MessageBoxAnswer answer, int user, int ownerScript);
  // The presets a kind selects; false for a kind outside 0 to 3.
  static bool ButtonsOfKind(int kind, bool literal, std::array<ButtonPreset, kButtons>& buttons);
  // False when the label has no text: the build stops there.
  static bool AddButton(int button, const ButtonPreset& preset, int layout);

  static inline Style s_style{{}, 0xFF000000u, 0xFFFFFFFFu, 0xFFC4544Bu, 0xFFC0C0C0u, {}};
  // The box, wherever it is held: by s_kept, or lent to its holder's root.
  static inline CWidgetContainer* s_box = nullptr;
  static inline std::unique_ptr<CWidgetContainer> s_kept;
  static inline std::array<CItem*, kButtons> s_buttons{};
  static inline MessageBoxAnswer s_answer = nullptr;
  static inline int s_first = -1;
  static inline int s_user = 0;
  static inline int s_ownerScript = -1;
  static inline CInterface* s_holder = nullptr;
};
