/*
 * Offers the menu, its pages, their items and the screen transitions to scripts as plain
 * functions. Page functions take the menu as a pointer and item functions take it by name; both
 * are checked against the core's menu, then the page and the item are looked up, and the action
 * runs only when all are found. Most functions answer 0 for success and -1 for failure, whether a
 * lookup or the action itself failed. The table at the end ties each script name to its function
 * and is handed over by RegisterMenuScriptApi.
 */
#include "scene/MenuScriptApi.h"

#include <iterator>
#include <memory>
#include <string>

#include "core/Core.h"
#include "scene/Item.h"
#include "scene/JpegItem.h"
#include "scene/Menu.h"
#include "scene/Page.h"
#include "scene/TxtItem.h"
#include "script/ScriptApi.h"
#include "script/ScriptBinding.h"

namespace {

constexpr int kFailed = -1;

int Status(bool success) { return success ? 0 : kFailed; }

// A menu value names the core's menu only: any other userdata is no menu,
// so a stray value can never be taken for one.
CMenu* MenuOf(void* value) {
  CMenu* menu = GetCore()->GetMenu();
  // The value is only compared, never read through, so even an address that points nowhere does no
  // harm here.
  return value != nullptr && value == menu ? menu : nullptr;
}

// A menu name must be the menu's own, byte for byte.
CMenu* MenuNamed(const char* name) {
  CMenu* menu = GetCore()->GetMenu();
  return menu != nullptr && name != nullptr && menu->GetName() == name ? menu : nullptr;
}

// Passes a null menu on as a null page, so lookups can be nested without tests in between. An
// unknown page is logged by FindPagePtr; null arguments fail silently.
CPage* PageOf(CMenu* menu, const char* page) {
  return menu != nullptr && page != nullptr ? menu->FindPagePtr(page) : nullptr;
}

CItem* PageItem(CMenu* menu, const char* page, const char* item) {
  CPage* found = PageOf(menu, page);
  return found != nullptr && item != nullptr ? found->FindItemPtr(item) : nullptr;
}

// The action takes the page by reference and returns a bool, which becomes the script's 0 or -1.
template <typename Act>
int WithPage(void* menu, const char* page, Act act) {
  CPage* found = PageOf(MenuOf(menu), page);
  return found != nullptr ? Status(act(*found)) : kFailed;
}

template <typename Act>
int WithPageItem(const char* menu, const char* page, const char* item, Act act) {
  CItem* found = PageItem(MenuNamed(menu), page, item);
  return found != nullptr ? Status(act(*found)) : kFailed;
}

// ---- The menu and its pages ----

CMenu* GetMenuPtr() { return GetCore()->GetMenu(); }

// Only 1 shows the menu; every other value hides it. The forced cursor is switched along with the
// menu mode.
int DisplayMenu(int mode) {
  GetCore()->SetMenuMode(mode == 1);
  GetCore()->SetForcedCursor(mode == 1);
  return 0;
}

// Passes the name on instead of using WithPage, because ActivePage does its own lookup and starts
// the transition.
int ActivatePage(void* menu, const char* page) {
  CMenu* found = MenuOf(menu);
  return found != nullptr && page != nullptr ? Status(found->ActivePage(page)) : kFailed;
}

// Only the name is required; other null texts become empty ones. When the creation fails or the
// name is taken, the page is still held by the local pointer and is destroyed on return, and the
// script gets null.
CPage* CreatePageMenu(void* menu, const char* name, const char* background, const char* activation,
                      const char* script) {
  CMenu* found = MenuOf(menu);
  if (found == nullptr || name == nullptr) return nullptr;
  auto page = std::make_unique<CPage>();
  if (!page->Create(name, background ? background : "", GetCore()->GetWindow(), activation ? activation : "",
                    script ? script : "", found)) {
    return nullptr;
  }
  // Taken before AddPage, which empties the local pointer when it accepts the page.
  CPage* made = page.get();
  return found->AddPage(name, page) ? made : nullptr;
}

int RefreshPage(void* menu, const char* page) {
  return WithPage(menu, page, [](CPage& found) {
    found.Reload();
    return true;
  });
}

int ChangeScriptPage(void* menu, const char* page, const char* script) {
  CMenu* found = MenuOf(menu);
  if (found == nullptr || page == nullptr) return kFailed;
  return Status(found->ChangeScriptPage(page, script ? script : ""));
}

// Answers with the page's script handle, not a status; -1 stands for a page that was not found.
int GetScriptPage(void* menu, const char* page) {
  CPage* found = PageOf(MenuOf(menu), page);
  return found != nullptr ? found->GetScriptHandle() : kFailed;
}

// Makes one plain function for each sound action, as the table below needs. The result is 0 even
// for a sound the menu does not have, since both actions pass over unknown names.
template <void (CMenu::*Act)(const std::string&)>
int MenuSound(const char* name) {
  CMenu* menu = GetCore()->GetMenu();
  if (menu == nullptr || name == nullptr) return kFailed;
  (menu->*Act)(name);
  return 0;
}

// ---- Items on pages ----

// Only texts take a text.
int SetTxtTxtItem(const char* menu, const char* page, const char* item, const char* text) {
  return WithPageItem(menu, page, item, [text](CItem& found) {
    auto* label = dynamic_cast<CTxtItem*>(&found);
    return label != nullptr && label->SetText(text);
  });
}

// Only a flag of 1 enables; every other value disables. ShowItemMenu treats its flag the same way.
int EnableItemMenu(const char* menu, const char* page, const char* item, int flag) {
  return WithPageItem(menu, page, item, [flag](CItem& found) {
    found.SetEnabled(flag == 1);
    return true;
  });
}

int ShowItemMenu(const char* menu, const char* page, const char* item, int flag) {
  return WithPageItem(menu, page, item, [flag](CItem& found) {
    found.SetVisible(flag == 1);
    return true;
  });
}

// Only pictures can take another picture.
int ChangeImageItem(const char* menu, const char* page, const char* item, const char* file, int small) {
  return WithPageItem(menu, page, item, [&](CItem& found) {
    auto* picture = dynamic_cast<CJpegItem*>(&found);
    if (picture == nullptr || file == nullptr) return false;
    std::string name = file;
    // The last four characters are taken for the extension: "horse.jpg" becomes "horse_S.jpg". A
    // name shorter than four characters leaves just "_S.jpg".
    if (small == 1) name = (name.size() >= 4 ? name.substr(0, name.size() - 4) : std::string()) + "_S.jpg";
    // Name and geometry are copied out before Release, so the new picture takes the old one's
    // place whatever Release resets. If Create then fails, the old picture is already gone.
    const std::string itemName = picture->GetName();
    const float x = picture->GetX(), y = picture->GetY(), width = picture->GetWidth(), height = picture->GetHeight();
    picture->Release();
    return picture->Create(itemName, name, GetCore()->GetWindow(), x, y, width, height);
  });
}

// The item is searched for in the core, not on a page, and joins the page under the same name.
int AddItemMenu(CMenu* menu, const char* page, const char* item) {
  CPage* found = PageOf(MenuOf(menu), page);
  if (found == nullptr || item == nullptr) return kFailed;
  return Status(found->AddItem(item, GetCore()->FindItem(item)));
}

// Does nothing, but scripts can call it.
void ShowItemGame() {}

// ---- Transitions ----

void StartTransition(int type) { GetCore()->StartTransition(type); }

// Only a state of 1 counts as on.
int SetStateTransition(int state) {
  GetCore()->SetStateTransition(state == 1);
  return 0;
}

int IsTransitionRunning() { return GetCore()->IsTransitionRunning() ? 1 : 0; }

// One row for each script function: the name scripts use, then the function behind it. A new
// function needs just a row here to enter the table.
#define MENU_API(X)                                           \
  X(GetMenuPtr, &GetMenuPtr)                                  \
  X(DisplayMenu, &DisplayMenu)                                \
  X(ActivatePage, &ActivatePage)                              \
  X(CreatePageMenu, &CreatePageMenu)                          \
  X(RefreshPage, &RefreshPage)                                \
  X(ChangeScriptPage, &ChangeScriptPage)                      \
  X(GetScriptPage, &GetScriptPage)                            \
  X(PauseSoundMenu, &MenuSound<&CMenu::PauseSound>)           \
  X(ResumeSoundMenu, &MenuSound<&CMenu::ResumeSound>)         \
  X(SetTxtTxtItem, &SetTxtTxtItem)                            \
  X(EnableItemMenu, &EnableItemMenu)                          \
  X(ShowItemMenu, &ShowItemMenu)                              \
  X(ChangeImageItem, &ChangeImageItem)                        \
  X(AddItemMenu, &AddItemMenu)                                \
  X(ShowItemGame, &ShowItemGame)                              \
  X(StartTransition, &StartTransition)                        \
  X(SetStateTransition, &SetStateTransition)                  \
  X(IsTransitionRunning, &IsTransitionRunning)

// The name is turned into a string. The function is taken as variable arguments, so an expression
// with commas in it would still arrive whole.
#define MENU_API_ENTRY(name, ...) {#name, &script_binding::Bind<__VA_ARGS__>},

const ScriptBindingEntry kMenuScriptApi[] = {MENU_API(MENU_API_ENTRY)};

}  // namespace

// The table has static storage, so a pointer to it stays valid after this call.
void RegisterMenuScriptApi() { AddScriptApi(kMenuScriptApi, std::size(kMenuScriptApi)); }
