/*
 * Supplies the workshop's parts with widgets, sprites, object copies and sounds, so that they
 * share one root, one script and one notify target. Attach stores these first; the Add methods
 * need the root, and the items made here take the script handle and notify data from it. Widgets
 * go to the root, and callers get plain pointers to them.
 */
#include "game/WorkshopContext.h"

#include "core/Core.h"
#include "game/MainInterface.h"
#include "scene/ButtonItem.h"
#include "scene/SprItem.h"
#include "scene/Widget.h"
#include "sound/SoundManagerEx.h"

std::unique_ptr<CSprItem> CWorkshopContext::MakeSprite(const std::string& name, const std::string& file, int period,
                                                       bool ownPlace) {
  std::unique_ptr<CSprItem> sprite(CSprItem::Make());
  // When the file fails, the half-made sprite is destroyed with its unique_ptr and the caller gets
  // null.
  if (!sprite->Create(name, file, period, 0, 0, kDesignWidth, kDesignHeight, false, ownPlace)) return nullptr;
  sprite->SetVisible(true);
  return sprite;
}

CSprItem* CWorkshopContext::SpriteOf(const CWidget* widget) {
  CItem* item = widget != nullptr ? widget->GetItem() : nullptr;
  // Buttons are tested first, since their picture sits inside them. A null widget or an empty one
  // falls through to null.
  if (auto* button = dynamic_cast<CButtonBase*>(item)) return button->GetSprItem();
  return dynamic_cast<CSprItem*>(item);
}

void CWorkshopContext::EnableWidget(CWidget* widget, bool on) {
  if (widget == nullptr) return;
  widget->SetEnabled(on);
  if (CItem* item = widget->GetItem()) item->SetEnabled(on);
}

void CWorkshopContext::Attach(CWidgetContainer* root, int scriptHandle, void* notifyData, CSoundManagerEx* sounds,
                              CMainInterface* main) {
  m_root = root;
  m_scriptHandle = scriptHandle;
  m_notifyData = notifyData;
  m_sounds = sounds;
  m_main = main;
}

CWidget* CWorkshopContext::AddWidget(const char* name, int x, int y, int width, int height, int hint) const {
  auto widget = std::make_unique<CWidget>(name, LayoutX(x), LayoutY(y), LayoutX(width), LayoutY(height), 0, hint,
                                          true, false);
  widget->SetVisible(true);
  // The root must be set by now; it takes ownership and hands back the pointer.
  return m_root->AddChild(std::move(widget));
}

CWidget* CWorkshopContext::AddButton(const char* name, int x, int y, int width, int height, int hint,
                                     const char* item, const char* file, int textId) const {
  CWidget* widget = AddWidget(name, x, y, width, height, hint);
  const std::string caption = textId >= 0 ? CMainInterface::TextOf(textId) : std::string();
  // The widget is added before its item is made, so a failed button leaves an empty widget in
  // place and the return value is still usable.
  if (auto button = MakeItem<CButtonItem2>(item, 0, 0, file, caption.c_str(), 1, -1.0f, 4, 0, 0, false)) {
    button->SetScriptHandle(m_scriptHandle);
    button->SetNotify(true, m_notifyData);
    widget->SetItem(std::move(button));
  }
  return widget;
}

CWidget* CWorkshopContext::AddSprite(const char* name, int x, int y, int width, int height, int hint,
                                     const char* item, const char* file, int period) const {
  CWidget* widget = AddWidget(name, x, y, width, height, hint);
  std::unique_ptr<CSprItem> sprite = MakeSprite(item, file, period, false);
  if (sprite != nullptr) {
    // The sprite starts with its animation off.
    sprite->Animate(false);
    widget->SetItem(std::move(sprite));
  }
  return widget;
}

CSprItem* CWorkshopContext::CloneObject(const std::string& object, const std::string& name) const {
  // Null when no item has the object's name or the item is not a sprite.
  const auto* source = dynamic_cast<const CSprItem*>(GetCore()->FindItem(object));
  if (source == nullptr) return nullptr;
  CSprItem* clone = source->Clone(name, source->GetX(), source->GetY());
  if (clone == nullptr) return nullptr;
  clone->SetVisible(true);
  clone->SetScriptHandle(m_scriptHandle);
  clone->SetNotify(true, m_notifyData);
  return clone;
}

void CWorkshopContext::SetSlotObject(CWidget* widget, const std::string& name, const std::string& object,
                                     int hint) const {
  // An empty object name clears the slot. So does an object whose sprite cannot be copied, yet the
  // name and hint are set in either case.
  widget->SetItem(object.empty() ? nullptr : CloneObject(object, name));
  widget->SetName(name);
  widget->SetTextId(hint);
}

void CWorkshopContext::PlaySound(const char* name) const {
  // Without a sound manager the call does nothing.
  if (m_sounds != nullptr) m_sounds->PlaySound(name, 1, false);
}
