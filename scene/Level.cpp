/*
 * Loads a level from its file and keeps its decors, of which one at a time may be active. Load
 * reads the level's name and then its decor records, and hands the level out only when no decor
 * failed. From then on SetCurDecor chooses the active decor, and the scene, view and camera calls
 * are passed on to it. The map owns the decors, and m_curDecor is an iterator into it, with end()
 * for none.
 */
#include "scene/Level.h"

#include <algorithm>

#include "core/Core.h"
#include "files/FileManager.h"
#include "scene/Decor.h"
#include "scene/LevelStream.h"
#include "scene/SceneScriptApi.h"

namespace {

// A decor name, a scene count, an ambience count and a .db name.
constexpr uint32_t kSmallestDecorRecord = 4 + 4 + 4 + 4;

// Reads the decors of an open level stream into the level.
bool ReadDecors(int handle, CLevel& level) {
  uint32_t count = 0;
  LevelStream::ReadU32(handle, count);
  // A count the rest of the stream cannot hold fails at the first decor
  // that is not there instead of running on.
  count = std::min(count, LevelStream::Remaining(handle) / kSmallestDecorRecord + 1);
  // With 40 bytes left, a count of 1000 has been cut to 40 / 16 + 1 = 3, so the loop ends by its
  // third decor at the latest.
  for (uint32_t i = 0; i < count; ++i) {
    std::string name;
    CDecor* decor = nullptr;
    const CDecor::ReadResult read = CDecor::Create(handle, name, decor, &level);
    std::unique_ptr<CDecor> owned(decor);
    if (read != CDecor::ReadResult::kRead || !level.AddDecor(name, owned.get())) return false;
    // The map owns the decor once AddDecor succeeds. Until then the local pointer deletes it, also
    // when the name is a duplicate.
    owned.release();
  }
  return true;
}

}  // namespace

CLevel::CLevel() : m_curDecor(m_decors.end()) {}

CLevel::~CLevel() { CLevel::DestroyDecors(); }

bool CLevel::Load(const std::string& file, std::string& name, CLevel*& level) {
  level = nullptr;
  if (s_loader != nullptr) return s_loader(file, name, level) && level != nullptr;
  CFileManager& files = GetCore()->GetFileManager();
  int handle = -1;
  if (!files.Open(handle, file.c_str(), "rb")) return false;
  auto loaded = std::make_unique<CLevel>();
  const bool read = LevelStream::ReadString(handle, name) && loaded->Init(file, name) && ReadDecors(handle, *loaded);
  files.Close(handle);
  // A level that did not read whole is not kept: the core keeps its
  // previous levels and logs the file.
  if (read) level = loaded.release();
  return read;
}

bool CLevel::Init(const std::string& file, const std::string& name) {
  m_fileName = file;
  m_name = name;
  return true;
}

bool CLevel::AddDecor(const std::string& name, CDecor* decor) {
  if (decor == nullptr || m_decors.count(name) != 0) return false;
  m_decors.emplace(name, std::unique_ptr<CDecor>(decor));
  return true;
}

CDecor* CLevel::FindDecor(const std::string& name) const {
  const auto found = m_decors.find(name);
  return found == m_decors.end() ? nullptr : found->second.get();
}

CDecor* CLevel::GetCurDecor() const { return m_curDecor == m_decors.end() ? nullptr : m_curDecor->second.get(); }

CDecor* CLevel::ActiveDecor() const { return m_active ? GetCurDecor() : nullptr; }

bool CLevel::SetCurDecor(const std::string& name) {
  const auto found = m_decors.find(name);
  if (found == m_decors.end()) return false;
  // Asking for the current decor leaves it running instead of restarting it.
  if (found == m_curDecor) return true;
  // The old decor goes down first. The new one is recorded as current before Activate runs, so
  // calls made back into the level from there already reach it.
  if (CDecor* previous = ActiveDecor()) previous->UnActivate();
  m_curDecor = found;
  m_active = true;
  found->second->Activate();
  return true;
}

bool CLevel::SetCurScene(const std::string& name) {
  CDecor* decor = ActiveDecor();
  return decor != nullptr && decor->SetCurScene(name);
}

bool CLevel::SetView(const std::string& viewName, bool immediate) {
  CDecor* decor = ActiveDecor();
  return decor != nullptr && decor->SetView(viewName, immediate ? 0 : 1);
}

void CLevel::SetCurCamera(const CQuaternion& rotation, const C3DVector& position, float fieldOfView) {
  if (CDecor* decor = ActiveDecor()) decor->SetCurCamera(rotation, position, fieldOfView);
}

void CLevel::UnActivate() {
  if (!m_active) return;
  if (CDecor* decor = GetCurDecor()) decor->UnActivate();
  m_active = false;
  // Without this reset SetCurDecor would take the same decor for the current one and not activate
  // it again.
  m_curDecor = m_decors.end();
}

void CLevel::SaveWarpState() {
  if (ActiveDecor() != nullptr) SaveWarpStateGlobals();
}

void CLevel::DestroyDecors() {
  // clear() would leave the iterator pointing at a deleted entry, so it is moved to end() first.
  m_curDecor = m_decors.end();
  m_active = false;
  m_decors.clear();
}

bool CLevel::ActiveCurScene() {
  CDecor* decor = ActiveDecor();
  return decor != nullptr && decor->ActiveCurScene();
}

bool CLevel::UnActiveCurScene() {
  CDecor* decor = ActiveDecor();
  return decor != nullptr && decor->UnActiveCurScene();
}
