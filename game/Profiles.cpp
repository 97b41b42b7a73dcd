/*
 * Runs the profiles screen: the module queues two movies, then the interface shows five slots with
 * their texts. CProfiles counts m_nIntroStep down, and the interface's Draw reads it from the
 * running module and paints nothing until it is negative. Widget notifications move one shared
 * focus sprite between the slots and turn a press into a script event. Refresh rebuilds the focus
 * and the texts but keeps the slot widgets.
 */
#include "game/Profiles.h"

#include "core/Core.h"
#include "scene/JpegItem.h"
#include "scene/SprItem.h"
#include "scene/TxtItem.h"
#include "scene/Widget.h"
#include "script/ScriptManager.h"

namespace {

const ModuleRow kProfilesRow{"Profiles", "scp\\Profiles.scp", "scp\\ProfilesInterface.scp",
                             /*designSized=*/false, /*currentBeforeCreate=*/false, /*clearsScreen=*/true,
                             /*forwardsDisplayHooks=*/true};

// Taken from the end: Update indexes with the step minus one, so step 2 queues entry 1 and step 1
// queues entry 0.
const char* const kIntroMovies[] = {"vid\\ombrel.yvm", "vid\\tac.yvm"};
constexpr float kSlotX = 0.31125f;
constexpr float kSlotY = 0.358333f;
constexpr float kSlotWidth = 0.34625f;
constexpr float kSlotHeight = 0.083f;
constexpr float kSlotPitch = 0.1f;
constexpr uint32_t kShadowColour = 0xFF808080u;
constexpr int kCentred = 2;
constexpr int kLeftPress = 3;

}  // namespace

CProfiles::CProfiles() : CScreenModule(kProfilesRow) {}

bool CProfiles::Init() {
  if (!CScriptObject::Create("Profiles", m_moduleScript.c_str(), kDefaultPriority)) return false;
  CCore* core = GetCore();
  m_pSavedInterface = core->GetCurInterface();
  m_pInterface = MakeInterface(core->GetScreenWidth(), core->GetScreenHeight());
  m_pInterface->Create(m_interfaceScript);
  core->SetInterface(m_pInterface.get());
  core->ShowCursor(false);
  return true;
}

// From the starting step 2, the first update queues a movie and leaves 1, the second queues the
// other and leaves 0, the third shows the cursor and leaves -1; later ones return at once.
void CProfiles::Update(int) {
  if (m_nIntroStep < 0) return;
  if (m_nIntroStep > 0) {
    GetCore()->QueuePlayVideo(kIntroMovies[m_nIntroStep - 1], -1, -1, 640, 480, "");
  }
  if (--m_nIntroStep < 0) GetCore()->ShowCursor(true);
}

CProfilesInterface::~CProfilesInterface() { CProfilesInterface::End(); }

bool CProfilesInterface::Create(const std::string& scriptFile) {
  if (!CInterface::Create(scriptFile)) return false;
  m_created = true;
  if (std::unique_ptr<CJpegItem> background =
          MakeItem<CJpegItem>("FondUsers", "Jpg\\Profiles_Tw9.jpg", GetCore()->GetWindow(), 0, 0)) {
    background->SetVisible(true);
    GetRoot()->SetItem(std::move(background));
  }
  MakeFocus();
  MakeTexts(false);
  for (int i = 0; i < kSlots; ++i) {
    // The root owns the widgets and the array only points at them. The last slot's y is 0.358333 +
    // 4 * 0.1 = 0.758333.
    m_apSlots[static_cast<size_t>(i)] = GetRoot()->AddChild(std::make_unique<CWidget>(
        "Profile" + std::to_string(i + 1), kSlotX, kSlotY + kSlotPitch * static_cast<float>(i), kSlotWidth,
        kSlotHeight, 0, CWidget::kNoText, true, false));
  }
  // Comes last, so that the script starts with the slots, focus and texts in place.
  return m_scriptManager->InitializeScript(m_scriptHandle);
}

void CProfilesInterface::MakeFocus() {
  m_pFocus = MakeItem<CSprItem>("UsersFocus", "spr\\I_focus_on_demarrage.SPR", 0, 0, 0, 800, 600, false, false);
  if (m_pFocus != nullptr) m_pFocus->looping = false;
}

// The ids run on from the first: 4 to 8, or 187 to 191 after a mode change. A missing string
// becomes an empty text, so each slot still gets its item.
void CProfilesInterface::MakeTexts(bool afterModeChange) {
  const int firstText = afterModeChange ? 187 : 4;
  const uint32_t colour = afterModeChange ? 0xFFFFFFFFu : 0xFF000000u;
  const int font = afterModeChange ? 1 : 2;
  for (int i = 0; i < kSlots; ++i) {
    const char* text = GetCore()->GetTextTable().GetString(firstText + i);
    const float y = (afterModeChange ? 0.21f : kSlotY) + kSlotPitch * static_cast<float>(i);
    auto item = std::make_unique<CTxtItem>();
    item->Create("Player" + std::to_string(i + 1), text != nullptr ? text : "", font, &colour,
                 afterModeChange ? 0 : kSlotX, y, kCentred, kCentred, afterModeChange ? 1.0f : kSlotWidth,
                 kSlotHeight);
    item->shadow = true;
    item->shadowColour = kShadowColour;
    m_apSlotTexts[static_cast<size_t>(i)] = std::move(item);
  }
}

void CProfilesInterface::DropTexts() {
  for (std::unique_ptr<CTxtItem>& text : m_apSlotTexts) text.reset();
}

// The focus is lent to the slots, never theirs to delete.
void CProfilesInterface::DropFocus() {
  for (CWidget* slot : m_apSlots) {
    // Taken back before the reset below, or the slot would keep a pointer to a deleted sprite.
    if (slot != nullptr && slot->GetItem() == m_pFocus.get()) slot->TakeItem();
  }
  m_pFocus.reset();
}

int CProfilesInterface::SlotIndex(const CWidget* widget) const {
  for (int i = 0; i < kSlots; ++i) {
    if (widget != nullptr && m_apSlots[static_cast<size_t>(i)] == widget) return i;
  }
  return -1;
}

void CProfilesInterface::Update(int gameTimeMs) {
  CInterface::Update(gameTimeMs);
  m_scriptManager->ScriptUpdate(m_scriptHandle, static_cast<uint32_t>(gameTimeMs));
  GetCore()->SetForcedCursor(true);
}

void CProfilesInterface::Draw() {
  const auto* module = dynamic_cast<const CProfiles*>(GetCore()->GetRunningModule());
  if (module != nullptr && module->GetIntroStep() >= 0) return;
  CInterface::Draw();
  for (const std::unique_ptr<CTxtItem>& text : m_apSlotTexts) {
    if (text != nullptr) text->OnPaint();
  }
}

void CProfilesInterface::Notify(CWidget* widget, int kind, intptr_t) {
  const int slot = SlotIndex(widget);
  if (slot < 0 || m_pFocus == nullptr) return;
  if (kind == kWidgetEnter) {
    // Clearing the slots first keeps the focus in one slot at a time, even if no leave came for
    // the previous one.
    for (CWidget* other : m_apSlots) {
      if (other->GetItem() == m_pFocus.get()) other->TakeItem();
    }
    widget->SetItem(m_pFocus.get());
  } else if (kind == kWidgetLeave) {
    if (widget->GetItem() == m_pFocus.get()) widget->TakeItem();
  } else if (kind == kLeftPress) {
    if (m_pFocus->GetFrameCount() >= 2) m_pFocus->SetFrame(1);
    m_scriptManager->AddEvent(m_scriptHandle, widget->GetName().c_str(), "Profile", nullptr, 0);
  }
}

void CProfilesInterface::PreRefresh() {
  CInterface::PreRefresh();
  if (m_pFocus != nullptr) m_pFocus->PreRefresh();
  for (const std::unique_ptr<CTxtItem>& text : m_apSlotTexts) {
    if (text != nullptr) text->Release();
  }
}

// No slot holds the new focus until the next enter notification. The texts stay with the second
// set from here on.
void CProfilesInterface::Refresh() {
  CInterface::Refresh();
  DropFocus();
  MakeFocus();
  DropTexts();
  MakeTexts(true);
}

// The flag makes a repeated call, such as the destructor's after an explicit End, do only the base
// part. DropFocus looks into the slot widgets, so it must run before their pointers are cleared
// and before the base End.
void CProfilesInterface::End() {
  if (m_created) {
    m_created = false;
    DropTexts();
    DropFocus();
    m_apSlots.fill(nullptr);
  }
  CInterface::End();
}
