/*
 * Runs one screen of widgets: Update finds the widget under the mouse and turns changes of hover
 * and of the buttons into events. Each event goes to the scripts first and to Notify second.
 * Scripts may rebuild the widget tree or close the message box while they handle an event, so the
 * code looks a widget up again before going on with it. m_root owns the tree, while m_hovered,
 * m_modal and m_dragSource merely point into it and have to be cleared when it goes. Without a
 * root, before Create or after End, updating and drawing skip the widgets.
 */
#include "scene/Interface.h"

#include <algorithm>

#include "base/Log.h"
#include "core/Core.h"
#include "display/InputDispatch.h"
#include "platform/system/Paths.h"
#include "scene/Item.h"
#include "scene/MsgBox.h"
#include "scene/Scene.h"
#include "scene/TxtItem.h"
#include "scene/Widget.h"
#include "scene/ZoneItem.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "text/TextManager.h"

namespace {

// Sent to Notify as the event's value; the scripts get the same numbers as the texts "1" and "2".
constexpr int kLeft = 1;
constexpr int kRight = 2;

const char* ItemName(const CItem* item) { return item != nullptr ? item->GetName().c_str() : ""; }

constexpr int kHintFont = 0;

// Fitted to its text, over a box of the hint's background colour.
CItem* MakeHintText(const std::string& text, uint32_t colour, uint32_t background) {
  // A failed Create gives null after the item is deleted, and ShowHint then draws nothing.
  auto* item = new CTxtItem;
  if (!item->Create("Hint", text.c_str(), kHintFont, &colour, 0, 0, HA_DEFAULT, VA_TOP, -1, -1)) {
    delete item;
    return nullptr;
  }
  item->background = true;
  item->backgroundColour = background;
  return item;
}

}  // namespace

CInterface::CInterface(int width, int height) : m_width(width), m_height(height) {}

// Virtual dispatch stops at this class during destruction, so the qualified name states which End
// runs; a derived class must release its own things in its own destructor.
CInterface::~CInterface() { CInterface::End(); }

bool CInterface::Create(const std::string& scriptFile) {
  // Made before the script is loaded, and left in place if the load fails: End is what unregisters
  // and deletes it.
  m_soundManager = new CSoundManagerEx;
  GetCore()->RegisterSoundManager(m_soundManager);
  if (!CScriptObject::Create("Interface", scriptFile.c_str(), 0.0f)) {
    LogMessage("Erreur ( CInterface \\ Create ) : Erreur appel fonction de base !\n");
    return false;
  }
  // The root spans 0 to 1 on both axes, the same fractions MouseFractions yields for the hit test.
  m_root = std::make_unique<CWidgetContainer>("Root", 0, 0, 1, 1, 0, CWidget::kNoText, true, false);
  m_hint = std::make_unique<CWidget>("Hint", 0, 0, 0, 0, 0, CWidget::kNoText, false, false);
  // An empty path keeps the last real one for ReInit. ReInit passes m_createdScript itself by
  // reference, which makes this a harmless self-assignment.
  if (!scriptFile.empty()) m_createdScript = scriptFile;
  m_soundManager->SetNotifyScript(m_scriptHandle);
  return true;
}

bool CInterface::PostCreate(const std::string&) {
  // A handle of -1 means that no script is loaded; the call still succeeds.
  if (m_scriptHandle != -1 && m_scriptManager != nullptr) m_scriptManager->InitializeScript(m_scriptHandle);
  return true;
}

// Both calls are virtual, so a derived interface goes through its own End and Create. PostCreate
// is not called: the script's initialisation is left to the caller.
bool CInterface::ReInit() {
  End();
  return Create(m_createdScript);
}

void CInterface::End() {
  CScriptObject::End();
  if (m_soundManager != nullptr) {
    m_soundManager->DestroyAllSounds();
    // Unregistered before the delete, so that the core keeps no pointer to a dead manager.
    // PeekInstance may give null, in which case there is nothing to unregister from.
    if (CCore* core = CCore::PeekInstance()) core->UnRegisterSoundManager(m_soundManager);
    delete m_soundManager;
    m_soundManager = nullptr;
  }
  m_items.clear();
  ReleaseWidgets();
}

void CInterface::ReleaseWidgets() {
  // An open box is a child of m_root and would be deleted with it, so it goes back to CMsgBox
  // first. It is then destroyed if this interface held it or nobody does; a box held by another
  // interface is left alone.
  const bool holdsBox = CMsgBox::GetHolder() == this;
  if (m_root != nullptr) {
    if (holdsBox) CMsgBox::ReturnBox(m_root->RemoveChild(CMsgBox::GetBox()));
    m_root.reset();
  }
  m_hint.reset();
  m_hintDue = false;
  if (holdsBox || CMsgBox::GetHolder() == nullptr) CMsgBox::Destroy();
  m_messageBoxOpen = false;
  DropDraggedWidget();
  // These pointed into the tree that has just been deleted.
  m_modal = m_hovered = m_dragSource = nullptr;
}

// ---- Per frame ----

void CInterface::MouseFractions(float& x, float& y) const {
  // The core's screen size has priority, with the interface's own size as the fallback on each
  // axis. On a screen 1600 wide, a mouse x of 400 gives 0.25; a size of zero gives 0 instead of a
  // division by zero.
  const CCore* core = CCore::PeekInstance();
  const float width = core != nullptr && core->GetScreenWidth() > 0 ? core->GetScreenWidth() : float(m_width);
  const float height = core != nullptr && core->GetScreenHeight() > 0 ? core->GetScreenHeight() : float(m_height);
  x = width > 0 ? float(MousePosition.x) / width : 0.0f;
  y = height > 0 ? float(MousePosition.y) / height : 0.0f;
}

int CInterface::EventScript() const {
  const CScene* scene = GetCore()->GetCurScenePtr();
  return scene != nullptr ? scene->GetScriptHandle() : m_scriptHandle;
}

void CInterface::NotifyScripts(const char* widget, const char* event, const CItem* item, const char* parameter) {
  if (m_scriptManager == nullptr) return;
  // Read once: the first script told may change the current scene, and the test below must compare
  // with the script that really heard the event. When both handles are equal the script hears it
  // only once.
  const int eventScript = EventScript();
  m_scriptManager->WidgetNotifyScript(eventScript, widget, event, ItemName(item), parameter);
  if (m_scriptHandle != eventScript) {
    m_scriptManager->WidgetNotifyScript(m_scriptHandle, widget, event, ItemName(item), parameter);
  }
}

// The scripts receive the parameter as text, Notify the value as a number. Notify is skipped if
// the scripts have removed the widget from the tree.
void CInterface::SendEvent(CWidget* widget, const char* event, int kind, intptr_t value, const char* parameter) {
  NotifyScripts(widget->GetName().c_str(), event, widget->GetItem(), parameter);
  if (IsStillShown(widget)) Notify(widget, kind, value);
}

void CInterface::Update(int gameTimeMs) {
  const unsigned now = unsigned(gameTimeMs);
  if (m_soundManager != nullptr) m_soundManager->Update(gameTimeMs);
  if (m_root == nullptr) return;
  // With the cursor hidden there are no hover, button or hint updates, and m_hovered keeps its
  // last value. The whole tree is updated then, even while a box is modal.
  if (!GetCore()->GetCursorState().IsVisible()) {
    m_root->Update(now);
  } else {
    float x = 0, y = 0;
    MouseFractions(x, y);
    // While a box is modal only its own widgets are tested, so nothing outside it can become
    // hovered.
    CWidget* top = m_modal != nullptr ? m_modal : m_root.get();
    CWidget* hit = top->HitTest(x, y);
    UpdateHover(hit);
    // Uses m_hovered and not hit, because UpdateHover leaves it null when a script removed the
    // widget during Enter or Leave.
    if (m_hovered != nullptr) UpdateButtons(m_hovered);
    UpdateHintTimer(now);
    // While the message box is modal the other widgets stand still.
    CWidget* updated = m_modal != nullptr ? m_modal : m_root.get();
    // The events above may have opened or closed a box or released the root, hence the fresh
    // choice and the null test.
    if (updated != nullptr) updated->Update(now);
  }
  if (m_documentShown) UpdateBaseDoc(now);
}

// The old widget gets Leave before the new one gets Enter, and m_hovered is changed only after
// both, so handlers of either event still see the old widget there. Each event can remove the new
// widget, so it is looked up after each.
void CInterface::UpdateHover(CWidget* hit) {
  if (hit == m_hovered) return;
  if (m_hovered != nullptr) {
    // Zero means "not started": UpdateHintTimer takes its start time at its next call.
    m_hintTimer = 0;
    m_hintDue = false;
    SendEvent(m_hovered, "Leave", kWidgetLeave, 0, "0");
  }
  if (hit != nullptr && !IsStillShown(hit)) hit = nullptr;
  if (hit != nullptr) {
    m_hintTimer = 0;
    m_hintDue = false;
    SendEvent(hit, "Enter", kWidgetEnter, 0, "0");
    GetCore()->SetCursor(CCore::kDefaultCursor);
  }
  m_hovered = hit != nullptr && IsStillShown(hit) ? hit : nullptr;
}

bool CInterface::IsStillShown(const CWidget* widget) const {
  return m_root != nullptr && m_root->Contains(widget);
}

// Only changes between the previous frame and this one count: a press and a
// release inside one frame give nothing.
void CInterface::UpdateButtons(CWidget* hit) {
  const CCore* core = GetCore();
  if (core->m_leftButton != core->m_previousLeftButton) {
    if (!core->m_leftButton) {
      SendEvent(hit, "Release", kWidgetRelease, kLeft, "1");
    } else if (m_dragged != nullptr) {
      // With a drag running, a left press means a drop and replaces "Clic". The scripts get the
      // dragged item as the event's item and the name of the target's item as the parameter.
      // Nothing in this branch ends the drag; that is up to the handlers.
      CItem* dragged = m_dragged->GetItem();
      NotifyScripts(hit->GetName().c_str(), "Drop", dragged, ItemName(hit->GetItem()));
      // The scripts may have ended the drag or removed the target, and Notify needs both.
      if (m_dragged != nullptr && IsStillShown(hit)) {
        Notify(hit, kWidgetDrop, reinterpret_cast<intptr_t>(m_dragged->GetItem()));
      }
    } else {
      SendEvent(hit, "Clic", kWidgetPress, kLeft, "1");
      if (!IsStillShown(hit)) return;
      if (hit->IsDraggable() && hit->GetItem() != nullptr) {
        // The order matters: SetDraggedItem clears m_dragSource, so the lender is recorded after
        // it, and the item must be read before TakeItem empties the widget. UndoDrag later uses
        // m_dragSource to put the item back.
        SetDraggedItem(hit->GetItem());
        if (hit->LendsItem()) {
          hit->TakeItem();
          m_dragSource = hit;
        }
      }
    }
  }
  // The left button's handlers may have removed the widget before the right button is looked at.
  if (!IsStillShown(hit)) return;
  if (core->m_rightButton != core->m_previousRightButton) {
    if (core->m_rightButton) {
      SendEvent(hit, "Clic", kWidgetPress, kRight, "2");
    } else {
      SendEvent(hit, "Release", kWidgetRelease, kRight, "2");
    }
  }
}

// The first call after a reset only stores the time. With the delay of 1000, a start at 5000 makes
// the hint due from 6001 on, not at 6000. The unsigned difference stays right when the clock wraps
// round.
void CInterface::UpdateHintTimer(unsigned gameTimeMs) {
  if (m_hintTimer == 0) {
    m_hintTimer = gameTimeMs;
  } else if (m_hovered != nullptr && gameTimeMs - m_hintTimer > m_hintDelay) {
    m_hintDue = m_hovered->HasText();
  }
}

void CInterface::Notify(CWidget* widget, int kind, intptr_t value) {
  if (m_messageBoxOpen) CMsgBox::OnWidgetEvent(widget, kind, value);
  widget->OnEvent(kind, value);
}

void CInterface::DrawWithoutDragged() {
  if (m_root != nullptr) m_root->Draw();
  if (m_documentShown) DrawBaseDoc();
}

void CInterface::Draw() {
  if (m_root != nullptr) m_root->Draw();
  // Drawn after the root so that it lies over the widgets, and placed here so that it follows the
  // mouse at every draw.
  if (m_dragged != nullptr && m_dragged->IsVisible()) {
    float x = 0, y = 0;
    MouseFractions(x, y);
    m_dragged->SetPosition(x, y);
    m_dragged->Draw();
  }
  if (m_documentShown) DrawBaseDoc();
}

void CInterface::PreRefresh() {
  if (m_root != nullptr) m_root->PreRefresh();
  for (CItem* item : m_items) item->PreRefresh();
}

void CInterface::Refresh() {
  if (m_root != nullptr) m_root->Refresh();
  for (CItem* item : m_items) item->Refresh();
  // ShowBaseDoc is virtual: a derived interface can rebuild its document from the remembered kind
  // and handle.
  if (m_documentShown) ShowBaseDoc(m_documentKind, m_documentHandle);
}

void CInterface::SetEnabled(bool enabled) {
  if (enabled == m_inputEnabled) return;
  m_inputEnabled = enabled;
  if (m_root == nullptr) return;
  // The root's own flag only: its children keep theirs.
  m_root->CWidget::SetEnabled(enabled);
}

void CInterface::SetScreenSize(int width, int height) {
  m_width = width;
  m_height = height;
  GetCore()->SizeInterfaceCamera(width, height);
}

void CInterface::ClearAmbientSoundManager(CSoundManagerEx** manager) {
  // Only the slot now in use can be cleared; a call with null or with another slot changes
  // nothing.
  if (manager == m_ambientSounds && manager != nullptr && *manager == *m_ambientSounds) m_ambientSounds = nullptr;
}

// ---- Dialogues ----

bool CInterface::PlayDialog(const std::string&, int, int replyId, uint32_t, CSoundManagerEx* sounds) {
  // StopDialog is the counterpart: it clears the flag and shows the cursor again.
  m_dialogPlaying = true;
  CCore* core = GetCore();
  core->ShowCursor(false);
  core->GetCursorState().SetHidden(false);
  std::string text, voice;
  if (!core->GetTextTable().GetTextAndVoice(uint32_t(replyId), text, voice)) {
    LogMessage("Error ( CInterface \\ PlayDialog ) : Invalide handle (%d) !", replyId);
    return false;
  }
  if (sounds == nullptr) {
    LogMessage("Erreur ( CInterface \\ PlayDialog ) : Erreur soundmanager de %d invalide !", replyId);
    return false;
  }
  // The sound is named by the reply's number in decimal, so reply 1234 plays as "1234".
  m_replyName = std::to_string(replyId);
  if (voice == "Fichtest") voice = "wav\\Fichtest.wav";
  if (!sounds->CreateSound(m_replyName.c_str(), voice.c_str(), 1, true, true)) {
    LogMessage("Erreur ( CInterface \\ PlayDialog ) : Erreur création son %s pour réplique %d !", voice.c_str(),
               replyId);
    return false;
  }
  if (!sounds->PlaySound(m_replyName.c_str(), 1, false)) {
    LogMessage("Erreur ( CInterface \\ PlayDialog ) : Erreur lecture son %s pour réplique %d  !", voice.c_str(),
               replyId);
    return false;
  }
  return true;
}

// While the player chooses an answer the scene's zones do not react.
bool CInterface::PlayMultipleChoiceDialog(const std::string&, int, int, int, int, int, uint32_t, uint32_t) {
  // StopDialog turns the figures and zones on again. m_dialogPlaying is not touched here.
  CCore* core = GetCore();
  core->EnableFigures(false);
  CZoneItem::EnableAll(false);
  core->ShowCursor(true);
  return true;
}

void CInterface::StopDialog() {
  m_dialogPlaying = false;
  CCore* core = GetCore();
  core->EnableFigures(true);
  CZoneItem::EnableAll(true);
  core->ShowCursor(true);
  core->GetCursorState().SetHidden(false);
}

// ---- Item list ----

bool CInterface::AddItemByName(const std::string& name) { return AddItem(GetCore()->FindItem(name)); }

bool CInterface::AddItem(CItem* item) {
  // The test is >= because ListItem adds without checks and can take the list past kItemLimit.
  if (item == nullptr || FindItem(item->GetName()) != nullptr || m_items.size() >= kItemLimit) return false;
  m_items.push_back(item);
  return true;
}

bool CInterface::RemoveItem(const std::string& name) {
  const auto found = std::find_if(m_items.begin(), m_items.end(),
                                  [&](const CItem* item) { return plat::EqualsNoCase(item->GetName(), name); });
  if (found == m_items.end()) return false;
  m_items.erase(found);
  return true;
}

CItem* CInterface::FindItem(const std::string& name) const {
  for (CItem* item : m_items) {
    if (plat::EqualsNoCase(item->GetName(), name)) return item;
  }
  return nullptr;
}

// Start with true, then pass false until null comes back. Removing an item in mid-walk shifts the
// rest: if the first of three is removed after it was returned, the next call gives the former
// third and skips the second.
const char* CInterface::GetNextItemName(bool first) {
  if (first) s_nextItemName = 0;
  if (s_nextItemName >= m_items.size()) return nullptr;
  return m_items[s_nextItemName++]->GetName().c_str();
}

// Compares addresses, unlike FindItem, which goes by name.
bool CInterface::HasItem(const CItem* item) const {
  return std::find(m_items.begin(), m_items.end(), item) != m_items.end();
}

// ---- Drag and drop ----

void CInterface::SetDraggedItem(CItem* item) {
  // A running drag is never replaced: another item is ignored until the drag has been ended with
  // null. Ending it this way does not return the item to its lender; UndoDrag does that.
  if (m_dragged != nullptr && item != nullptr) return;
  DropDraggedWidget();
  if (item != nullptr) {
    m_dragged = std::make_unique<CWidget>("Dragged", 0, 0, 0, 0, 0, CWidget::kNoText, false, false);
    m_dragged->SetItem(item);
  }
  m_dragSource = nullptr;
}

void CInterface::DropDraggedWidget() {
  // The dragged item is only shown by the widget: its owner keeps it.
  if (m_dragged != nullptr) m_dragged->TakeItem();
  m_dragged.reset();
}

CItem* CInterface::GetDraggedItem() const { return m_dragged != nullptr ? m_dragged->GetItem() : nullptr; }

void CInterface::UndoDrag() {
  if (m_dragged == nullptr) return;
  if (m_dragSource != nullptr && m_dragSource->LendsItem()) {
    CWidget* source = m_dragSource;
    source->SetItem(m_dragged->TakeItem());
    source->SetAlignment(CWidget::kDefaultAlignment);
    source->ItemGivenBack();
    // The item is back with its lender by now, so this only removes the empty widget and forgets
    // the source.
    SetDraggedItem(nullptr);
    return;
  }
  // Nobody lent the item: the scripts decide where it goes.
  NotifyScripts("", "UndoDrag", m_dragged->GetItem(), "1");
}

void CInterface::ShowDraggedItem(bool show) {
  if (m_dragged != nullptr) m_dragged->SetVisible(show);
}

// ---- Document view ----

bool CInterface::ShowBaseDoc(int kind, int handle) {
  // The base only remembers what is shown, which lets Refresh ask for the same document again.
  m_documentKind = kind;
  m_documentHandle = handle;
  m_documentShown = true;
  return true;
}

bool CInterface::CloseBaseDoc() {
  m_documentShown = false;
  return true;
}

// ---- Message box ----

bool CInterface::ShowMessageHBox(int first, int kind, int textId, float x, float y, MessageBoxAnswer answer,
                                 int user, int ownerScript) {
  CMsgBox::ShowWithTextId(first, kind, textId, x, y, answer, user, ownerScript);
  ShowMessageBox();
  return true;
}

bool CInterface::ShowMessageTBox(int first, int kind, const std::string& text, float x, float y,
                                 MessageBoxAnswer answer, int user, int ownerScript) {
  CMsgBox::ShowWithText(first, kind, text, x, y, answer, user, ownerScript);
  ShowMessageBox();
  return true;
}

void CInterface::ShowMessageBox() {
  // Taken before LendBox hands the box over to the root; m_modal then refers to it without owning
  // it.
  CWidgetContainer* box = CMsgBox::GetBox();
  if (box == nullptr || m_root == nullptr) return;
  m_root->AddChild(CMsgBox::LendBox());
  CMsgBox::SetHolder(this);
  m_messageBoxOpen = true;
  m_modal = box;
  box->SetVisible(true);
  box->SetEnabled(true);
  if (box->GetItem() != nullptr) box->GetItem()->SetEnabled(true);
  // Keeps the panorama from turning while the player moves the mouse to the box's buttons.
  SetSteering(false);
}

void CInterface::CloseMessageBox() {
  m_messageBoxOpen = false;
  // With no modal box, only the flag and the steering are set.
  if (m_modal != nullptr) {
    m_modal->SetVisible(false);
    m_modal->SetEnabled(false);
    if (m_modal->GetItem() != nullptr) m_modal->GetItem()->SetEnabled(false);
    // The box is handed back, not deleted, because closing may come from one of its own buttons
    // while that button's event is still being handled.
    if (m_root != nullptr) CMsgBox::ReturnBox(m_root->RemoveChild(m_modal));
    if (CMsgBox::GetHolder() == this) CMsgBox::SetHolder(nullptr);
    // Only the box's widgets could be hit while it was modal; the next box
    // may delete them, so none stays hovered.
    m_hovered = nullptr;
    m_modal = nullptr;
  }
  SetSteering(true);
}

void CInterface::SetSteering(bool full) {
  static const float kWholeScreen[4] = {0, 1, 0, 1};
  static const float kNowhere[4] = {0, 0, 0, 0};
  // Until the core has installed a setter this does nothing. The rectangles are static, so they
  // outlive the call.
  if (s_steeringArea != nullptr) s_steeringArea(full ? kWholeScreen : kNowhere);
}

// ---- Hints ----

void CInterface::ShowHint() {
  CCore* core = GetCore();
  if (!m_hintDue || m_hovered == nullptr || !m_hovered->HasText() || !m_hovered->IsVisible() ||
      !core->GetCursorState().IsVisible()) {
    return;
  }
  const CItem* hoveredItem = m_hovered->GetItem();
  // Normally the hovered widget must also hold a visible item; m_hintWithoutItem lifts that
  // condition.
  if (!m_hintWithoutItem && (hoveredItem == nullptr || !hoveredItem->IsVisible())) return;
  // The hint is rebuilt at every call, since the text's measured size decides both the widget's
  // size and its place.
  m_hint.reset();
  CItem* text = MakeHintText(m_hovered->GetText(), m_hintColour, m_hintBackground);
  if (text == nullptr) return;
  float mx = 0, my = 0;
  MouseFractions(mx, my);
  const CItem* cursor = core->GetCurCursor();
  const float cw = cursor != nullptr ? cursor->GetWidth() : 0.0f;
  const float ch = cursor != nullptr ? cursor->GetHeight() : 0.0f;
  const float width = text->GetWidth(), height = text->GetHeight();
  m_hint = std::make_unique<CWidget>("Hint", 0, 0, width, height, 0, CWidget::kNoText, false, false);
  m_hint->SetItem(text);
  const auto [x, y] = PlaceHint(mx, my, cw, ch, width, height, m_hintAboveCursor);
  m_hint->SetPosition(x, y);
  m_hint->Draw();
}

std::pair<float, float> CInterface::PlaceHint(float mx, float my, float cw, float ch, float width, float height,
                                              bool aboveCursor) {
  // Below the cursor, the hint starts half a cursor to the right and one cursor height down; above
  // it, half a cursor to the left and three hint heights up.
  float x = aboveCursor ? mx - cw * 0.5f : mx + cw * 0.5f;
  float y = aboveCursor ? my - 3 * height : my + ch;
  // Held inside the screen; near the bottom the hint jumps above the cursor,
  // near the top below it: at the screen's top edge it would cover what the
  // pointer points at.
  y = std::min(y, 1.0f);
  if (x + width > 1) x = 1 - width;
  // Comes after the right-edge test so that the left edge wins: a hint 1.2 wide is first moved to
  // -0.2, then to 0, and its start stays readable.
  if (x < 0) x = 0;
  // For my 0.95, ch 0.05 and height 0.04, y starts at 1.0; as 1.04 is past the edge, it becomes
  // 0.91 and the hint ends at the pointer.
  if (y + height > 1) y -= height + ch;
  // With aboveCursor, my 0.05 and height 0.04 give -0.07, so a ch of 0.05 puts the hint at 0.10,
  // below the cursor.
  if (y < 0) y = my + ch;
  return {x, y};
}
