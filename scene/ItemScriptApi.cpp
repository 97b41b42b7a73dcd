#include "scene/ItemScriptApi.h"

#include <iterator>
#include <memory>

#include "core/CoreObject.h"
#include "scene/JpegItem.h"
#include "script/ScriptApi.h"
#include "script/ScriptBinding.h"

namespace {

constexpr int kFailed = -1;

// The size always comes from the picture; a size of 0 asks for the form
// without one.
CItem* CreateJpegItem(const char* name, const char* file, float x, float y, float width, float height) {
  if (name == nullptr || file == nullptr) return nullptr;
  CCore* core = GetCore();
  auto item = std::make_unique<CJpegItem>();
  const bool created = width != 0.0f && height != 0.0f
                           ? item->Create(name, file, core->GetWindow(), x, y, width, height)
                           : item->Create(name, file, core->GetWindow(), x, y);
  if (!created) return nullptr;
  core->AddItem(item.get());
  return item.release();
}

int SetScriptItem(const char* name, int handle) {
  CItem* item = name != nullptr ? GetCore()->FindItem(name) : nullptr;
  if (item == nullptr) return kFailed;
  item->SetScriptHandle(handle);
  return 0;
}

// The script value rides with every event the item posts.
int SetNotifyItem(const char* name, CScript* script, int flag) {
  CItem* item = name != nullptr ? GetCore()->FindItem(name) : nullptr;
  if (item == nullptr || script == nullptr) return kFailed;
  item->SetNotify(flag == 1, script);
  return 0;
}

#define ITEM_API(X)                      \
  X(CreateJpegItem, &CreateJpegItem)     \
  X(SetScriptItem, &SetScriptItem)       \
  X(SetNotifyItem, &SetNotifyItem)

#define ITEM_API_ENTRY(name, ...) {#name, &script_binding::Bind<__VA_ARGS__>},

const ScriptBindingEntry kItemScriptApi[] = {ITEM_API(ITEM_API_ENTRY)};

}  // namespace

void RegisterItemScriptApi() { AddScriptApi(kItemScriptApi, std::size(kItemScriptApi)); }
