/*
 * Lays out, draws and hit-tests a tree of widgets. A child's stored position and size are
 * fractions of its container; InPlace swaps in screen values for the length of one operation and
 * then puts the fractions back. Draw, HitTest and Update go down the tree that way, each level
 * resolved against a parent that is itself in place at that moment. A widget owns at most one
 * item, and a container owns its children, whose list order is also the painting order.
 */
#include "scene/Widget.h"

#include <algorithm>
#include <iterator>

#include "core/Core.h"
#include "display/DirectDrawWindow.h"
#include "display/Draw.h"
#include "platform/system/Paths.h"
#include "scene/Item.h"

namespace {

constexpr unsigned kFrameEnabled = 0xFFFFFF00u;
constexpr unsigned kFrameDisabled = 0xFFFF0000u;

// Buttons and sprites are placed by their centre in several alignments.
bool IsCentredKind(const CItem* item) { return item->GetKind() == kItemButton || item->GetKind() == kItemSprite; }

}  // namespace

CWidget::CWidget(const std::string& name, float x, float y, float width, float height, int layoutMode,
                 int textId, bool resizable, bool drawFrame)
    : m_resizable(resizable),
      m_x(x),
      m_y(y),
      m_width(width),
      m_height(height),
      m_layoutMode(layoutMode),
      m_name(name),
      m_drawFrame(drawFrame) {
  SetTextId(textId);
}

CWidget::~CWidget() = default;

void CWidget::SetTextId(int id) {
  if (id == m_textId) return;
  m_textId = id;
  CCore* core = CCore::PeekInstance();
  if (core == nullptr) return;
  const char* text = id == kNoText ? nullptr : core->GetTextTable().GetString(uint32_t(id));
  // An id with no string gives an empty text, since a std::string cannot be assigned from null.
  m_text = text != nullptr ? text : "";
  m_hasText = !m_text.empty();
}

void CWidget::SetText(const std::string& text) {
  // The literal marker replaces the old table id, so setting that id again later is not taken for
  // no change and does fetch the string.
  m_textId = text.empty() ? kNoText : kLiteralText;
  m_text = text;
  m_hasText = !text.empty();
}

bool CWidget::DeleteItem() {
  if (m_item == nullptr) return false;
  m_item.reset();
  return true;
}

void CWidget::SetItem(std::unique_ptr<CItem> item) {
  // The item it holds already stays: it is not deleted under its owner.
  if (item.get() == m_item.get()) {
    item.release();
    return;
  }
  m_item = std::move(item);
}

// Ownership comes with the raw pointer: the caller must not delete the item afterwards.
void CWidget::SetItem(CItem* item) { SetItem(std::unique_ptr<CItem>(item)); }

void CWidget::SetItem(std::nullptr_t) { m_item.reset(); }

// The caller becomes the owner. The alignment goes back to the default so that the next item is
// not placed by the rule of the one taken out.
CItem* CWidget::TakeItem() {
  m_alignment = kDefaultAlignment;
  return m_item.release();
}

// Gives the item's offset from the widget's top left corner, in the widget's own units. For a
// sprite 0.2 wide in a widget 0.5 wide, alignment 1 gives dx = 0.15, while the default gives 0.25,
// the widget's centre. Without an item it returns false and leaves dx and dy unset.
bool CWidget::GetItemOffset(float& dx, float& dy) const {
  if (m_item == nullptr) return false;
  const float iw = m_item->GetWidth();
  const float ih = m_item->GetHeight();
  const bool centred = IsCentredKind(m_item.get());
  switch (m_alignment) {
    case 0:
      dx = m_offsetX;
      dy = m_offsetY;
      break;
    case 1:
      dx = (m_width - iw) * 0.5f;
      dy = (m_height - ih) * 0.5f;
      break;
    case 9:
      dx = (m_width - iw) * 0.5f - (centred ? iw * 0.5f : 0.0f);
      dy = centred ? -ih * 0.5f : 0.0f;
      break;
    case 10:
      dx = m_width - iw - (centred ? iw * 0.5f : 0.0f);
      dy = centred ? -ih * 0.5f : 0.0f;
      break;
    case 11:
      dx = centred ? m_width * 0.5f : m_offsetX;
      dy = centred ? m_height - ih * 0.5f : m_height - ih;
      break;
    default:
      dx = centred ? m_width * 0.5f : (m_width - iw) * 0.5f;
      dy = centred ? m_height * 0.5f : (m_height - ih) * 0.5f;
      break;
  }
  // An item larger than its widget starts at the widget's edge instead of before it: 0.6 in 0.5
  // would give -0.05 and becomes 0.
  dx = std::max(dx, 0.0f);
  dy = std::max(dy, 0.0f);
  return true;
}

void CWidget::Draw() {
  if (!m_visible) return;
  if (m_drawFrame) DrawFrame();
  float dx = 0, dy = 0;
  if (!GetItemOffset(dx, dy)) return;
  // Set again at every draw, because the widget's position holds screen values only while its
  // container has it in place.
  m_item->SetPosition(m_x + dx, m_y + dy);
  m_item->OnPaint();
}

// One pixel outside the rectangle on every side.
void CWidget::DrawFrame() const {
  CCore* core = CCore::PeekInstance();
  CSurface& screen = CDirectDrawWindow::BackSurface;
  if (core == nullptr || !CDirectDrawWindow::BackSurface.IsCreated()) return;
  // One less than the screen size, so that fraction 1.0 falls on the last pixel. At 640 columns, x
  // 0.25 and width 0.5 give a left edge of int(158.75) = 158 and a right edge of int(480.25) =
  // 480.
  const float ws = float(core->GetScreenWidth() - 1);
  const float hs = float(core->GetScreenHeight() - 1);
  const CRect rect(int(ws * m_x - 1), int(hs * m_y - 1), int(ws * m_width + ws * m_x + 1),
                   int(hs * m_height + hs * m_y + 1));
  const unsigned colour = m_enabled ? kFrameEnabled : kFrameDisabled;
  CSurfaceLock lock(screen, SURFACE_LOCK_WRITE);
  DrawRect(screen, rect, &colour);
}

void CWidget::PreRefresh() {
  if (m_item != nullptr) m_item->PreRefresh();
}

void CWidget::Refresh() {
  if (m_item != nullptr) m_item->Refresh();
}

void CWidget::SetPosition(float x, float y) {
  if (x == m_x && y == m_y) return;
  m_x = x;
  m_y = y;
}

void CWidget::Move(float dx, float dy) {
  if (dx == 0 && dy == 0) return;
  m_x += dx;
  m_y += dy;
}

// False means the widget has a fixed size and nothing changed. InPlace ignores the result, so such
// a child is drawn and hit-tested at its stored size.
bool CWidget::Scale(float sx, float sy) {
  if (!m_resizable) return false;
  if (sx == 1.0f && sy == 1.0f) return true;
  m_width *= sx;
  m_height *= sy;
  if (m_item != nullptr) m_item->SetSize(m_width, m_height);
  return true;
}

bool CWidget::SetSize(float width, float height) {
  if (!m_resizable) return false;
  if (width == m_width && height == m_height) return true;
  m_width = width;
  m_height = height;
  if (m_item != nullptr) m_item->SetSize(width, height);
  return true;
}

bool CWidget::IsInside(float x, float y) const {
  // The right and bottom edges are excluded, so two widgets that share an edge never both claim a
  // point on it.
  return x >= m_x && x < m_x + m_width && y >= m_y && y < m_y + m_height;
}

CWidget* CWidget::HitTest(float x, float y) { return IsInside(x, y) && m_enabled ? this : nullptr; }

void CWidget::Update(unsigned gameTimeMs) {
  m_lastUpdate = gameTimeMs;
  if (m_item == nullptr) return;
  if (IsCentredKind(m_item.get())) {
    // This position holds until the next Draw, which places the item by its alignment instead.
    m_item->SetPosition(m_x + (m_width - m_item->GetWidth()) / 2, m_y + (m_height - m_item->GetHeight()) / 2);
  }
  m_item->Update(int(gameTimeMs));
}

void CWidget::SetEnabled(bool enabled) {
  if (enabled == m_enabled) return;
  m_enabled = enabled;
  if (m_item != nullptr) m_item->SetEnabled(enabled);
}

CWidget* CWidget::FindByName(const std::string& name) { return plat::EqualsNoCase(m_name, name) ? this : nullptr; }

// ---- Containers ----

CWidgetContainer::~CWidgetContainer() = default;

std::vector<CWidget*> CWidgetContainer::GetChildren() const {
  std::vector<CWidget*> children;
  children.reserve(m_children.size());
  for (const auto& child : m_children) children.push_back(child.get());
  return children;
}

// With a container at x 0.2 and 0.5 wide, a child in mode 0 with x 0.5 and width 0.4 is placed at
// 0.2 + 0.5 x 0.5 = 0.45 and is 0.2 wide during the operation. Any move or resize the operation
// makes to the child is overwritten afterwards. The operation has to return a value, which is why
// the Draw and Update lambdas return true.
template <class Operation>
auto CWidgetContainer::InPlace(CWidget* child, Operation operation) {
  const float x = child->GetX(), y = child->GetY();
  const float width = child->GetWidth(), height = child->GetHeight();
  // Must come before SetPosition and Scale, because it computes from the fractions those two
  // overwrite.
  PlaceChild(child);
  child->SetPosition(child->GetPlacedX(), child->GetPlacedY());
  child->Scale(m_width, m_height);
  const auto result = operation();
  // The saved numbers are put back rather than divided out, which would add rounding errors and
  // fail for a container of size 0.
  child->SetSize(width, height);
  child->SetPosition(x, y);
  return result;
}

void CWidgetContainer::Draw() {
  if (!m_visible) return;
  // The container's own frame and item go first, so children cover them and later children cover
  // earlier ones.
  CWidget::Draw();
  for (const auto& owned : m_children) {
    CWidget* child = owned.get();
    InPlace(child, [child] {
      child->Draw();
      return true;
    });
  }
}

void CWidgetContainer::PreRefresh() {
  CWidget::PreRefresh();
  for (const auto& child : m_children) child->PreRefresh();
}

void CWidgetContainer::Refresh() {
  CWidget::Refresh();
  for (const auto& child : m_children) child->Refresh();
}

void CWidgetContainer::OnEvent(int kind, intptr_t value) {
  for (const auto& child : m_children) child->OnEvent(kind, value);
}

CWidget* CWidgetContainer::HitTest(float x, float y) {
  // Runs against the painting order, so the child on top is hit first and the container itself
  // comes last. The widget returned already has its fractions back, so its position is no longer
  // in screen values.
  for (auto child = m_children.rbegin(); child != m_children.rend(); ++child) {
    CWidget* hit = InPlace(child->get(), [&] { return (*child)->HitTest(x, y); });
    if (hit != nullptr) return hit;
  }
  return CWidget::HitTest(x, y);
}

void CWidgetContainer::SetVisible(bool visible) {
  CWidget::SetVisible(visible);
  for (const auto& child : m_children) child->SetVisible(visible);
}

void CWidgetContainer::Update(unsigned gameTimeMs) {
  CWidget::Update(gameTimeMs);
  for (const auto& owned : m_children) {
    CWidget* child = owned.get();
    InPlace(child, [child, gameTimeMs] {
      child->Update(gameTimeMs);
      return true;
    });
  }
}

void CWidgetContainer::SetEnabled(bool enabled) {
  // A call that changes nothing stops here, so a child switched individually keeps its state until
  // the container's own state changes.
  if (enabled == m_enabled) return;
  m_enabled = enabled;
  for (const auto& child : m_children) child->SetEnabled(enabled);
}

CWidget* CWidgetContainer::FindByName(const std::string& name) {
  for (const auto& child : m_children) {
    // The qualified call compares the child's own name without virtual dispatch. It is needed
    // because the container's override searches only below itself and would miss a nested
    // container's name.
    if (CWidget* found = child->CWidget::FindByName(name)) return found;
    if (CWidget* found = child->FindByName(name)) return found;
  }
  return nullptr;
}

bool CWidgetContainer::Contains(const CWidget* widget) const {
  if (widget == this) return true;
  for (const auto& child : m_children) {
    const auto* container = dynamic_cast<const CWidgetContainer*>(child.get());
    if (child.get() == widget || (container != nullptr && container->Contains(widget))) return true;
  }
  return false;
}

CWidget* CWidgetContainer::AddChild(std::unique_ptr<CWidget> child, bool atFront) {
  if (child == nullptr) return nullptr;
  // A container of no size (a message box whose background is missing) has
  // nothing to measure the item against: the child keeps its stored size.
  CItem* item = child->GetItem();
  if (item != nullptr && m_width > 0 && m_height > 0) {
    float width = child->GetWidth(), height = child->GetHeight();
    // A negative width or height asks for the item's largest size, turned into a fraction of the
    // container: 0.1 in a container 0.5 wide is stored as 0.2.
    const bool fit = width < 0 || height < 0;
    if (width < 0) width = item->GetMaxWidth() / m_width;
    if (height < 0) height = item->GetMaxHeight() / m_height;
    if (fit) child->SetSize(width, height);
  }
  PlaceChild(child.get());
  CWidget* added = child.get();
  if (atFront) {
    // The front of the list is painted first and hit-tested last, so this puts the child beneath
    // its siblings.
    m_children.push_front(std::move(child));
  } else {
    m_children.push_back(std::move(child));
  }
  return added;
}

std::unique_ptr<CWidget> CWidgetContainer::RemoveChild(CWidget* child) {
  const auto found =
      std::find_if(m_children.begin(), m_children.end(), [child](const auto& owned) { return owned.get() == child; });
  if (found == m_children.end()) return nullptr;
  // Moved out before the erase, which would otherwise delete the widget; the caller now owns it.
  std::unique_ptr<CWidget> removed = std::move(*found);
  m_children.erase(found);
  return removed;
}

// Writes only the placed position and leaves the stored fractions alone, so it can be repeated at
// will.
bool CWidgetContainer::PlaceChild(CWidget* child) const {
  if (child == nullptr) return false;
  const float px = m_x, py = m_y, pw = m_width, ph = m_height;
  const float cx = child->GetX(), cy = child->GetY(), cw = child->GetWidth(), ch = child->GetHeight();
  const float left = px, right = px + pw * (1 - cw), centreX = px + pw * (1 - cw) * 0.5f, atX = px + pw * cx;
  const float top = py, bottom = py + ph * (1 - ch), centreY = py + ph * (1 - ch) * 0.5f, atY = py + ph * cy;
  // Mode 7 measures from the far edge; in floats that can differ from mode
  // 10's right in the last bit, and layouts were placed with each as it is.
  const float rightEdge = (px + pw) - pw * cw;
  struct Place {
    float x, y;
  };
  // Indexed by layout mode, so the order of entries is part of every stored layout. With a
  // container at x 0.2 and 0.5 wide and a child of width 0.4, centreX is 0.2 + 0.5 x 0.6 x 0.5 =
  // 0.35 and right is 0.5.
  const Place places[] = {
      {atX, atY},         {centreX, centreY}, {centreX, atY},   {centreX, bottom}, {centreX, top},
      {atX, centreY},     {left, centreY},    {rightEdge, centreY}, {left, atY},  {atX, top},
      {right, atY},       {atX, bottom},      {left, bottom},   {right, bottom},   {left, top},
      {right, top},       {centreX, centreY},
  };
  const int mode = child->GetLayoutMode();
  // Modes beyond the table have no rule: the stored position stands.
  const Place place = mode >= 0 && mode < int(std::size(places)) ? places[mode] : places[0];
  child->SetPlaced(place.x, place.y);
  return true;
}

float CWidgetContainer::SumOfHeights(float spacing) const {
  float sum = 0;
  // The spacing counts after the last child too: three heights of 0.2 with spacing 0.05 sum to
  // 0.75.
  for (const auto& child : m_children) sum += child->GetHeight() + spacing;
  return sum;
}

float CWidgetContainer::SumOfWidths() const {
  float sum = 0;
  for (const auto& child : m_children) sum += child->GetWidth();
  return sum;
}

// Each next child starts after the previous one and the gap.
void CWidgetContainer::Spread(bool vertical, float gap, float start, float spacing) {
  float at = start;
  for (const auto& child : m_children) {
    if (vertical) {
      child->SetPosition(child->GetX(), at);
      at += child->GetHeight() + gap + spacing;
    } else {
      child->SetPosition(at, child->GetY());
      at += child->GetWidth() + gap;
    }
  }
}

// Works on fractions, so the container's full extent is 1. Modes 3, 4 and 8 return true even when
// the children do not fit and are left where they were.
bool CWidgetContainer::Arrange(int mode) {
  float largestWidth = 0, largestHeight = 0;
  for (const auto& child : m_children) {
    largestWidth = std::max(largestWidth, child->GetWidth());
    largestHeight = std::max(largestHeight, child->GetHeight());
  }
  const float n = float(m_children.size());
  switch (mode) {
    case 0:
    case 1:
    case 2:
      for (const auto& child : m_children) {
        // Mode 0 evens out the heights, mode 1 the widths and mode 2 both; fixed-size children
        // refuse and keep theirs.
        child->SetSize(mode == 0 ? child->GetWidth() : largestWidth, mode == 1 ? child->GetHeight() : largestHeight);
      }
      return true;
    case 3: {
      const float free = 1 - SumOfHeights(0);
      // Dividing by n + 1 leaves an equal gap before, between and after the children. Three
      // heights of 0.2 leave 0.4 free, so the gap is 0.1 and they start at 0.1, 0.4 and 0.7.
      if (free > 0) Spread(true, free / (n + 1), free / (n + 1), 0);
      return true;
    }
    case 4: {
      const float free = 1 - SumOfWidths();
      if (free > 0) Spread(false, free / (n + 1), free / (n + 1), 0);
      return true;
    }
    case 8:
      if (1 - SumOfHeights(m_spacing) > 0) Spread(true, 0, 0, m_spacing);
      return true;
    default:
      return false;
  }
}

// Uses the same sums as Arrange but moves nothing. Children that fill the container exactly pass
// in modes 3 and 4 but not in mode 8.
bool CWidgetContainer::CanArrange(int mode) const {
  switch (mode) {
    case 3:
      return 1 - SumOfHeights(0) >= 0;
    case 4:
      return 1 - SumOfWidths() >= 0;
    case 8:
      return 1 - SumOfHeights(m_spacing) > 0;
    default:
      return mode >= 0 && mode <= 7;
  }
}
