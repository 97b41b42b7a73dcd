/*
 * Reads named camera poses from a level stream and wraps each in an item that only points at its
 * record. Loader fills the record, Creater builds an item over it and Destroyer deletes it, so the
 * record has to outlive the item.
 */
#include "scene/ViewItem.h"

#include <memory>

#include "scene/LevelStream.h"

namespace {

// The order of the reads is the stream's layout, and a failed read stops the rest.
bool ReadView(int handle, ViewLoadData& view) {
  using namespace LevelStream;
  if (!ReadString(handle, view.viewName)) return false;
  for (float& value : view.rotation) {
    if (!ReadFloat(handle, value)) return false;
  }
  for (float& value : view.position) {
    if (!ReadFloat(handle, value)) return false;
  }
  return ReadFloat(handle, view.fieldOfView);
}

}  // namespace

bool CViewItem::RegisterLoader() {
  return CItem::AddLoader("CViewItem", &CViewItem::Loader, &CViewItem::Creater, &CViewItem::Destroyer, kDataSize);
}

bool CViewItem::Loader(int handle, void** data) {
  return LevelStream::LoadKindData<ViewLoadData>(handle, data, ReadView);
}

CItem* CViewItem::Creater(void* data, void*) {
  const auto* view = static_cast<const ViewLoadData*>(data);
  auto item = std::make_unique<CViewItem>();
  if (view == nullptr || !item->Create(view->viewName, view)) return nullptr;
  return item.release();
}

void CViewItem::Destroyer(void* data, void*) { delete static_cast<ViewLoadData*>(data); }

bool CViewItem::Create(const std::string& name, const ViewLoadData* data) {
  if (!CItem::Init(name, 0, 0, 0, 0)) return false;
  m_data = data;
  return true;
}
