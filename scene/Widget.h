#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class CItem;

// Widget events as an interface reports them to the widget under the mouse.
enum WidgetEventKind {
  kWidgetDrop = 0,     // value: the dropped item
  kWidgetEnter = 1,
  kWidgetLeave = 2,
  kWidgetPress = 3,    // value: 1 left, 2 right
  kWidgetRelease = 4,  // value: 1 left, 2 right
};

// A rectangle of an interface's layout, in fractions of the screen, that may
// hold one item (owned) and a hint text. Widgets have no script: the
// interface turns the mouse into their events. A child's stored geometry is
// relative to its container; the container converts it while it draws,
// updates or hit-tests the child (see CWidgetContainer).
class CWidget {
 public:
  static constexpr int kDefaultAlignment = 16;
  static constexpr int kNoText = -1;
  static constexpr int kLiteralText = -2;

  // Text id: -1 none, else the hint is the text table's string.
  CWidget(const std::string& name, float x, float y, float width, float height, int layoutMode, int textId,
          bool resizable, bool drawFrame);
  virtual ~CWidget();
  CWidget(const CWidget&) = delete;
  CWidget& operator=(const CWidget&) = delete;

  virtual void Draw();
  virtual void PreRefresh();
  virtual void Refresh();
  virtual void SetPosition(float x, float y);
  virtual void Move(float dx, float dy);
  // Both act only on a resizable widget (false otherwise) and resize its item.
  virtual bool Scale(float sx, float sy);
  virtual bool SetSize(float width, float height);
  virtual void OnEvent(int /*kind*/, intptr_t /*value*/) {}
  // Itself when the point lies inside and it is enabled; visibility is not tested.
  virtual CWidget* HitTest(float x, float y);
  virtual void SetVisible(bool visible) { m_visible = visible; }
  // The item this widget lent to a drag came back.
  virtual void ItemGivenBack() {}
  virtual void Update(unsigned gameTimeMs);
  virtual void SetEnabled(bool enabled);
  // Compared without regard to case.
  virtual CWidget* FindByName(const std::string& name);
  virtual bool Arrange(int /*mode*/) { return true; }

  void SetTextId(int id);
  void SetText(const std::string& text);
  // Deletes the item; false when there was none.
  bool DeleteItem();
  // The item's offset inside the widget by the alignment; false without item.
  bool GetItemOffset(float& dx, float& dy) const;
  // The widget owns the item from here on (a previous one is deleted).
  void SetItem(std::unique_ptr<CItem> item);
  void SetItem(CItem* item);
  void SetItem(std::nullptr_t);
  // Hands the item over without deleting it; the alignment returns to the default.
  CItem* TakeItem();

  CItem* GetItem() const { return m_item.get(); }
  const std::string& GetName() const { return m_name; }
  // Screens whose widget names say what a slot holds rename them as it changes.
  void SetName(const std::string& name) { m_name = name; }
  float GetX() const { return m_x; }
  float GetY() const { return m_y; }
  float GetWidth() const { return m_width; }
  float GetHeight() const { return m_height; }
  int GetLayoutMode() const { return m_layoutMode; }
  bool IsResizable() const { return m_resizable; }
  bool IsVisible() const { return m_visible; }
  bool IsEnabled() const { return m_enabled; }
  int GetAlignment() const { return m_alignment; }
  void SetAlignment(int alignment) { m_alignment = alignment; }
  void SetItemOffset(float dx, float dy) {
    m_offsetX = dx;
    m_offsetY = dy;
  }
  bool IsDraggable() const { return m_draggable; }
  void SetDraggable(bool draggable) { m_draggable = draggable; }
  bool LendsItem() const { return m_lendsItem; }
  void SetLendsItem(bool lends) { m_lendsItem = lends; }
  const std::string& GetText() const { return m_text; }
  int GetTextId() const { return m_textId; }
  bool HasText() const { return m_hasText; }
  float GetPlacedX() const { return m_placedX; }
  float GetPlacedY() const { return m_placedY; }
  void SetPlaced(float x, float y) {
    m_placedX = x;
    m_placedY = y;
  }
  unsigned GetLastUpdate() const { return m_lastUpdate; }

 protected:
  void DrawFrame() const;
  bool IsInside(float x, float y) const;

  bool m_resizable;
  float m_x, m_y, m_width, m_height;
  int m_layoutMode;
  std::unique_ptr<CItem> m_item;
  int m_alignment = kDefaultAlignment;
  float m_offsetX = 0, m_offsetY = 0;
  std::string m_name;
  bool m_visible = true;
  bool m_draggable = false;
  bool m_lendsItem = true;
  std::string m_text;
  int m_textId = 0;
  bool m_hasText = false;
  float m_placedX = 0, m_placedY = 0;
  unsigned m_lastUpdate = 0;
  bool m_drawFrame;
  bool m_enabled = true;
};

// A widget that owns an ordered list of children and places each by its
// layout mode. Children are drawn first to last (later ones cover earlier
// ones) and hit-tested last to first.
class CWidgetContainer : public CWidget {
 public:
  using CWidget::CWidget;
  ~CWidgetContainer() override;

  void Draw() override;
  void PreRefresh() override;
  void Refresh() override;
  void OnEvent(int kind, intptr_t value) override;
  // Children first, the deepest answer wins; then the container itself.
  CWidget* HitTest(float x, float y) override;
  void SetVisible(bool visible) override;
  void Update(unsigned gameTimeMs) override;
  // Passes the flag to the children; the container's own item keeps its flag.
  void SetEnabled(bool enabled) override;
  // Each child in order by its name, then, for a child container, its own
  // children; never the container's own name.
  CWidget* FindByName(const std::string& name) override;
  // Whether the widget is this container or lies anywhere below it.
  bool Contains(const CWidget* widget) const;
  // 0 equal heights, 1 equal widths, 2 both, 3 and 4 spread vertically or
  // horizontally with equal gaps, 8 stack from the top with the spacing;
  // false for any other mode.
  bool Arrange(int mode) override;
  bool CanArrange(int mode) const;

  // Takes ownership; a negative child size becomes its item's maximum size
  // relative to this container. Gives the child, null for none.
  CWidget* AddChild(std::unique_ptr<CWidget> child, bool atFront = false);
  CWidget* AddChild(CWidget* child, bool atFront = false) { return AddChild(std::unique_ptr<CWidget>(child), atFront); }
  template <class Widget>
  Widget* AddChild(std::unique_ptr<Widget> child, bool atFront = false) {
    Widget* added = child.get();
    AddChild(std::unique_ptr<CWidget>(std::move(child)), atFront);
    return added;
  }
  // Hands the child over to the caller; null when it is not ours.
  [[nodiscard]] std::unique_ptr<CWidget> RemoveChild(CWidget* child);
  // Computes the child's absolute position from its layout mode.
  bool PlaceChild(CWidget* child) const;

  // The children in order; the container keeps them.
  std::vector<CWidget*> GetChildren() const;
  float GetSpacing() const { return m_spacing; }
  void SetSpacing(float spacing) { m_spacing = spacing; }

 private:
  // Runs `operation` on the child in absolute geometry, then puts the
  // child's stored geometry back.
  template <class Operation>
  auto InPlace(CWidget* child, Operation operation);
  float SumOfHeights(float spacing) const;
  float SumOfWidths() const;
  void Spread(bool vertical, float gap, float start, float spacing);

  std::deque<std::unique_ptr<CWidget>> m_children;
  float m_spacing = 0;
};
