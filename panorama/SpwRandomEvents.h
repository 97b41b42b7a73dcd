#pragma once

#include <cstdint>
#include <map>
#include <string>

class CSpwItem;
struct SpwRandomEvent;

// The random idle events under way: by the key of the figure that plays the
// event animation (group, code, animation), the event and the animation that
// figure returns to when it ends. One table for all figures; main thread only.
class CSpwRandomEvents {
 public:
  struct Pending {
    SpwRandomEvent* event = nullptr;
    std::string returnAnimation;
    const CSpwItem* owner = nullptr;  // the figure whose event it is
  };

  // False while the figure waits for an event animation it plays to end.
  bool CanUpdate(const CSpwItem* item) const;
  bool TryStart(CSpwItem* item, unsigned ms);
  bool OnAnimEnd(CSpwItem* item, unsigned ms);
  void Reset() { m_pending.clear(); }
  // Drops the entries of a figure that goes away, whose events go with it.
  void Forget(const CSpwItem* owner);
  const std::map<std::string, Pending>& GetPending() const { return m_pending; }

  // The key of a figure and an animation; empty when the figure's file
  // stem is too short to have a group and a code.
  static std::string Key(const CSpwItem& item, const std::string& animation);

 private:
  std::map<std::string, Pending> m_pending;
};

CSpwRandomEvents& GetSpwRandomEvents();
