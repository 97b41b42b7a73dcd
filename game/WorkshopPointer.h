#pragma once

class CWorkshopContext;
class CWorkshopDescription;

// The pointer over the workshop's screen: its cursor (normal, over an
// object, carrying the held object) and whether it takes input at all (it
// is hidden while objects fly and the row works).
class CWorkshopPointer {
 public:
  static constexpr int kCursorNormal = 8;
  static constexpr int kCursorOverObject = 10;
  static constexpr int kCursorCarrying = 15;

  CWorkshopPointer(const CWorkshopContext& context, CWorkshopDescription& description);

  // The held object follows the pointer.
  void SetDragCursor();
  void OnObjectTaken();
  void OnObjectPlaced();
  // Once a frame: the cursor and its visibility to the core.
  void UpdatePointer();

  int GetCursorId() const { return m_cursorId; }
  void SetCursorId(int id) { m_cursorId = id; }
  bool IsInputEnabled() const { return m_inputEnabled; }
  void EnableInput(bool on) { m_inputEnabled = on; }

 private:
  const CWorkshopContext& m_context;
  CWorkshopDescription& m_description;
  int m_cursorId = kCursorNormal;
  bool m_inputEnabled = true;
};
