/*
 * Loads, creates and runs the scene item that shows one picture as the background. RegisterLoader
 * hands the item system three callbacks: Loader reads the view name and picture name, Creater
 * builds the item from them and ties it to its scene, and Destroyer frees the loaded data. After
 * that Update resets the cursor, while OnPaint and Refresh pass on to the picture item.
 */
#include "scene/FixedViewItem.h"

#include <memory>

#include "base/Log.h"
#include "core/Core.h"
#include "display/DirectDrawWindow.h"
#include "scene/Decor.h"
#include "scene/LevelStream.h"
#include "scene/Scene.h"

namespace {

const char* const kPictureName = "Background";

}  // namespace

bool CFixedViewItem::RegisterLoader() {
  return CItem::AddLoader("CFixedViewItem", &CFixedViewItem::Loader, &CFixedViewItem::Creater,
                          &CFixedViewItem::Destroyer, kDataSize);
}

bool CFixedViewItem::Loader(int handle, void** data) {
  return LevelStream::LoadKindData<FixedViewLoadData>(handle, data, [](int stream, FixedViewLoadData& view) {
    return LevelStream::ReadString(stream, view.viewName) && LevelStream::ReadString(stream, view.picture);
  });
}

// The null checks come first, so Create never runs without its data. On failure the unique_ptr
// deletes the half-made item. On success the scene is given a plain pointer as its view item, and
// the returned pointer hands the item to the caller.
CItem* CFixedViewItem::Creater(void* data, void* sceneData) {
  const auto* view = static_cast<const FixedViewLoadData*>(data);
  auto* scene = static_cast<CScene*>(sceneData);
  CCore* core = GetCore();
  auto item = std::make_unique<CFixedViewItem>();
  if (view == nullptr || scene == nullptr ||
      !item->Create(view->viewName, view->picture, 0, 0, core->GetScreenWidth(), core->GetScreenHeight())) {
    LogMessage("Erreur( CFixedViewItem \\ Creater ) : Erreur création objet  !\n");
    return nullptr;
  }
  item->SetScriptHandle(scene->GetScriptHandle());
  item->SetNotify(true, scene);
  scene->SetViewItem(item.get());
  return item.release();
}

// The cast back to the real type is needed for the two strings to be destroyed; a null pointer is
// harmless.
void CFixedViewItem::Destroyer(void* data, void*) { delete static_cast<FixedViewLoadData*>(data); }

// The picture may take a while to read: the decor's sounds keep playing.
bool CFixedViewItem::Create(const std::string& name, const std::string& picture, float x, float y, float width,
                            float height) {
  if (!CItem::Init(name, x, y, width, height)) {
    LogMessage("Erreur( CFixedViewItem \\ Create ) : Erreur creation class de base !\n");
    return false;
  }
  CCore* core = GetCore();
  if (CDecor* decor = core->GetCurDecorPtr()) decor->UpdateSounds(core->ComputeGameTime());
  m_picture.Create(kPictureName, picture, core->GetWindow(), 0, 0);
  return true;
}

// Without a script (handle -1) the cursor is set directly in the core; otherwise the request goes
// out as a "SetCursor" event. The value returned is the one from the base class update.
int CFixedViewItem::Update(int gameTimeMs) {
  const int previous = CItem::Update(gameTimeMs);
  if (m_scriptHandle == -1) {
    GetCore()->SetCursor(CCore::kDefaultCursor);
  } else {
    NotifyEvent("SetCursor", nullptr, CCore::kDefaultCursor);
  }
  return previous;
}

void CFixedViewItem::OnPaint() {
  if (m_visible) m_picture.OnPaint();
}

void CFixedViewItem::Refresh() {
  // Points the item at the window's back surface again before the picture refreshes itself.
  m_drawSurface = &CDirectDrawWindow::BackSurface;
  m_picture.Refresh();
}
