#include "scene/InterfaceScriptApi.h"

#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include "core/Core.h"
#include "platform/system/Paths.h"
#include "scene/Interface.h"
#include "scene/Item.h"
#include "scene/Widget.h"
#include "script/ScriptApi.h"
#include "script/ScriptBinding.h"

namespace {

constexpr int kFailed = -1;
// The answer script that asks for no box at all.
constexpr int kNoAnswerScript = -1;

CInterface* Current() { return GetCore()->GetCurInterface(); }

// A background given by the script replaces the box's for good; nil or an
// empty text keeps the one in force.
const char* Background(const char* file) { return file != nullptr && *file != '\0' ? file : nullptr; }

// ---- Message boxes ----

int ShowMessageHBox(int answerScript, const char* background, int textId, int flagA, int flagB) {
  if (answerScript == kNoAnswerScript) return kFailed;
  GetCore()->ShowMessageHBox(Background(background), textId, flagA != 0, flagB != 0, answerScript);
  return 0;
}

int ShowMessageTBox(int answerScript, const char* background, const char* text, int flagA, int flagB) {
  if (answerScript == kNoAnswerScript) return kFailed;
  GetCore()->ShowMessageTBox(Background(background), text != nullptr ? text : "", flagA != 0, flagB != 0,
                             answerScript);
  return 0;
}

int CloseMessageBox() {
  if (Current() == nullptr) return kFailed;
  Current()->CloseMessageBox();
  return 0;
}

// ---- The dragged item ----

// A name no script item bears drops the drag.
int SetDraggedItem(const char* name) {
  if (Current() == nullptr) return kFailed;
  Current()->SetDraggedItem(name != nullptr ? GetCore()->FindItem(name) : nullptr);
  return 0;
}

int RemDraggedItem(const char*) {
  if (Current() == nullptr) return kFailed;
  Current()->SetDraggedItem(nullptr);
  return 0;
}

const CItem* Dragged() { return Current() != nullptr ? Current()->GetDraggedItem() : nullptr; }

int IsDraggedItem(const char* name) {
  return Dragged() != nullptr && name != nullptr && plat::EqualsNoCase(Dragged()->GetName(), name) ? 1 : 0;
}

int HasDraggedItem() { return Dragged() != nullptr ? 1 : 0; }

std::optional<std::string> GetDraggedItemName() {
  if (Dragged() == nullptr) return std::nullopt;
  return Dragged()->GetName();
}

void UndoDrag() {
  if (Current() != nullptr) Current()->UndoDrag();
}

// ---- Widgets ----

// The root's own children only, by their exact name.
std::string GetWidgetItem(const char* name) {
  const CWidgetContainer* root = Current() != nullptr ? Current()->GetRoot() : nullptr;
  if (root == nullptr || name == nullptr) return {};
  for (const CWidget* child : root->GetChildren()) {
    if (child->GetName() == name) return child->GetItem() != nullptr ? child->GetItem()->GetName() : std::string();
  }
  return {};
}

int SetNotifyWidget(const char* name, int flag) {
  CWidgetContainer* root = Current() != nullptr ? Current()->GetRoot() : nullptr;
  CWidget* widget = root != nullptr && name != nullptr ? root->FindByName(name) : nullptr;
  if (widget == nullptr) return kFailed;
  const bool enabled = flag == 1;
  if (widget->IsEnabled() == enabled) return 0;
  widget->CWidget::SetEnabled(enabled);
  if (widget->GetItem() != nullptr) widget->GetItem()->SetEnabled(enabled);
  return 0;
}

#define INTERFACE_API(X)                     \
  X(ShowMessageHBox, &ShowMessageHBox)       \
  X(ShowMessageTBox, &ShowMessageTBox)       \
  X(CloseMessageBox, &CloseMessageBox)       \
  X(SetDraggedItem, &SetDraggedItem)         \
  X(RemDraggedItem, &RemDraggedItem)         \
  X(IsDraggedItem, &IsDraggedItem)           \
  X(HasDraggedItem, &HasDraggedItem)         \
  X(GetDraggedItemName, &GetDraggedItemName) \
  X(UndoDrag, &UndoDrag)                     \
  X(GetWidgetItem, &GetWidgetItem)           \
  X(SetNotifyWidget, &SetNotifyWidget)

#define INTERFACE_API_ENTRY(name, ...) {#name, &script_binding::Bind<__VA_ARGS__>},

const ScriptBindingEntry kInterfaceScriptApi[] = {INTERFACE_API(INTERFACE_API_ENTRY)};

}  // namespace

void RegisterInterfaceScriptApi() { AddScriptApi(kInterfaceScriptApi, std::size(kInterfaceScriptApi)); }
