/*
 * Lets one figure's running animation set off an animation on a figure of the same group, then
 * puts that figure back. TryStart draws among the due events, stores an entry under the target's
 * key and switches the target; OnAnimEnd finds the entry by that key, removes it and switches to
 * the return animation. Entries hold raw pointers into the owner's event list, so that list must
 * stay in place until the entry ends or Forget drops it.
 */
#include "panorama/SpwRandomEvents.h"

#include <vector>

#include "panorama/SpwItem.h"
#include "scene/Scene.h"

CSpwRandomEvents& GetSpwRandomEvents() {
  static CSpwRandomEvents table;
  return table;
}

std::string CSpwRandomEvents::Key(const CSpwItem& item, const std::string& animation) {
  // Figures without a code share the empty key, but FindTarget never picks one, so no entry is
  // stored under it.
  if (!item.HasEntityCode()) return std::string();
  return item.GetEntityCode() + animation;
}

bool CSpwRandomEvents::CanUpdate(const CSpwItem* item) const {
  if (!item->HasCurrentAnim()) return true;
  const auto found = m_pending.find(Key(*item, item->GetCurrentAnimName()));
  return found == m_pending.end() || found->second.returnAnimation != item->GetCurrentAnimName();
}

namespace {

// The scene's first figure of the group with the code and the animation.
CSpwItem* FindTarget(const CSpwItem& item, const std::string& target) {
  // The figure's own scene is the current one whenever figures update.
  CScene* scene = item.GetScene();
  // The first character picks the figure, the second is skipped and the rest is the animation:
  // "B_wave" asks figure 'B' for "wave".
  if (scene == nullptr || target.size() < 3) return nullptr;
  const std::string animation = target.substr(2);
  for (CSpwSceneItem* candidate : scene->GetSpwItems()) {
    auto* figure = dynamic_cast<CSpwItem*>(candidate);
    if (figure != nullptr && figure->HasEntityCode() && figure->GetEntityPrefix() == item.GetEntityPrefix() &&
        figure->GetEntityCode()[2] == target[0] && figure->HasAnim(animation)) {
      return figure;
    }
  }
  return nullptr;
}

}  // namespace

bool CSpwRandomEvents::TryStart(CSpwItem* item, unsigned ms) {
  std::vector<SpwRandomEvent>* events = item->GetRandomEvents();
  if (events == nullptr || events->empty() || !item->HasEntityCode()) return false;
  const std::string current = item->GetCurrentAnimName();
  std::vector<SpwRandomEvent*> candidates;
  for (SpwRandomEvent& event : *events) {
    if (event.trigger != current) continue;
    // The interval starts at the event's first check, so an event with a nonzero interval cannot
    // start on that check.
    if (event.lastTime == -1) event.lastTime = int32_t(ms);
    if (ms - uint32_t(event.lastTime) < event.interval) continue;
    if (uint32_t(SpwRandom::Next() % 101) <= event.chance) candidates.push_back(&event);
  }
  if (candidates.empty()) return false;
  SpwRandomEvent* chosen = candidates[size_t(SpwRandom::Next()) % candidates.size()];
  CSpwItem* target = FindTarget(*item, chosen->target);
  if (target == nullptr) return false;
  const std::string animation = chosen->target.substr(2);
  m_pending[Key(*target, animation)] = Pending{chosen, current, item};
  target->StopAnim();
  target->SwitchAnim(animation, -1, true);
  return true;
}

bool CSpwRandomEvents::OnAnimEnd(CSpwItem* item, unsigned ms) {
  if (!item->HasCurrentAnim()) return true;
  const auto found = m_pending.find(Key(*item, item->GetCurrentAnimName()));
  if (found == m_pending.end()) return false;
  // Copied because erasing the entry destroys it.
  const Pending pending = found->second;
  m_pending.erase(found);
  // The interval runs again from the end of the event animation, not from its start.
  pending.event->lastTime = int32_t(ms);
  item->StopAnim();
  item->SwitchAnim(pending.returnAnimation, -1, false);
  return true;
}

void CSpwRandomEvents::Forget(const CSpwItem* owner) {
  for (auto it = m_pending.begin(); it != m_pending.end();) {
    it = it->second.owner == owner ? m_pending.erase(it) : std::next(it);
  }
}
