/*
 * Runs the PDA screen from script globals read at opening to the same globals written back at
 * closing. Create builds the widgets, reads the globals and chooses the first picture; End undoes
 * this and returns the borrowed bar. In between, Update steps the power, blink and movie timing,
 * while Notify splits a click in two: the press consumes what was pending (call, news, GPS movie)
 * and the release changes the page. m_mode holds the page, and a second release on its button goes
 * home. The GPS movie has its own state, m_gpsState, which decides whether Draw paints the movie
 * or the still picture.
 */
#include "game/Pda.h"

#include <cstdio>
#include <iterator>
#include <strings.h>

#include "core/Core.h"
#include "game/GameModule.h"
#include "game/MainInterfaceWidgets.h"
#include "scene/ButtonItem.h"
#include "scene/JpegItem.h"
#include "scene/SprItem.h"
#include "scene/Widget.h"
#include "script/ScriptManager.h"
#include "sound/SoundManagerEx.h"
#include "video/Movie.h"

namespace {

const ModuleRow kPdaRow{"Pda", "scp\\Pda.scp", "scp\\PdaInterface.scp"};

// Layout coordinates: DesignX and DesignY convert them before the picture, the movie and the noise
// are placed.
constexpr int kDisplayX = 330, kDisplayY = 22;
constexpr int kGpsWidth = 640, kGpsHeight = 480;
constexpr int kStillSprite = -1;
constexpr int kNoiseFramePeriod = 40;
constexpr int kBlinkMs = 500;
constexpr int kForcedCursor = 14;
constexpr uint32_t kYellowText = 0xFFFFFF00u;
constexpr uint32_t kHintText = 0x00FFFFFFu;

// Frames of the buttons' sprites.
constexpr int kNormalFrame = 0;
constexpr int kActiveFrame = 3;

const char* const kHome = "jpg\\ecran_dacceuil.jpg";
const char* const kRinging = "jpg\\Incoming_call01.jpg";
const char* const kConnected = "jpg\\Incoming_call02.jpg";
const char* const kNoTransmission = "jpg\\no_transmission.jpg";
const char* const kLowPower = "jpg\\low_power.jpg";
const char* const kGpsScreen = "jpg\\ecran_gps.jpg";

// The main interface's BackToGame is not in this list, so PowerOff leaves it alone.
const char* const kButtons[] = {"News", "Phone", "Gps", "Debut", "End", "Next", "Prev"};
const char* const kNavigation[] = {"Debut", "Prev", "Next", "End"};

struct Sound {
  const char* name;
  const char* file;
};
// BuildScreen creates and End destroys the sounds by walking this table, so a new row is enough to
// add one.
const Sound kSounds[] = {{"Telephone", "WAV\\Clic_telephone.wav"},
                         {"News", "WAV\\Clic_news-GPS.wav"},
                         {"Suivant", "WAV\\Clic_prec-suiv.wav"},
                         {"Fin", "WAV\\Clic_Deb-fin.wav"},
                         {"BruitNews", "WAV\\Bruit-TransmissionNews_loop.wav"},
                         {"BruitGps", "WAV\\Bruit-TransmissionGPS_loop.wav"}};

// Lines of the player's character.
enum Line { kFirstView = 837, kPhoneNoBattery = 838, kPhoneNoCall = 839, kCallConnected = 842, kFirstNews = 852,
            // kFirstNews is a base to which ShowNews adds the news index; indexes 0 to 3 take 852
            // to 855, just below kGpsOpened.
            kGpsOpened = 856, kGpsComment = 857 };

// Command names match in any case, while the widget names in Notify are compared exactly.
bool Is(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// The widget takes the size of the item it carries.
void FitToItem(CWidget* widget) {
  // Widgets are added with size 0 by 0, so one without an item keeps that empty size.
  if (widget == nullptr || widget->GetItem() == nullptr) return;
  widget->SetSize(widget->GetItem()->GetWidth(), widget->GetItem()->GetHeight());
}

// The widgets lent by the main interface whose visibility the PDA keeps.
const char* const kSavedWidgets[] = {"JaugeL", "JaugeR", "BackToGame"};

}  // namespace

CPda::CPda() : CScreenModule(kPdaRow) {}

// Safe to follow an earlier End: m_created is then false and just the base part runs again.
CPdaInterface::~CPdaInterface() { CPdaInterface::End(); }

// The order matters: ShowStatus needs the icons and buttons from BuildScreen and the flags from
// ReadGlobals. m_created is set before the script starts, so End does its full clean-up even when
// InitializeScript fails; if the base Create fails, it stays false and End leaves the globals
// untouched.
bool CPdaInterface::Create(const std::string& scriptFile) {
  if (!CInterface::Create(scriptFile)) return false;
  BuildScreen();
  GetCore()->CenterMouse();
  ReadGlobals();
  // The news page opens on the latest item, not on the first.
  m_news = m_lastNews;
  // Copied before ShowStatus, which silences the ringing when there is no link.
  m_ringing = m_callPending;
  m_skipNextRelease = false;
  ShowStatus();
  if (!m_firstViewDone) {
    Say(kFirstView);
    m_firstViewDone = true;
  }
  m_powerTimer = kPowerMs;
  // Taken from the game clock so that the first Update does not count the time before the opening
  // as elapsed.
  m_lastTime = GetCore()->GetGameTimeMs();
  m_blinkTimer = 1000;
  m_blinkPhase = 0;
  m_mode = Mode::kHome;
  m_answered = false;
  m_showDisplay = true;
  m_gpsState = kGpsNone;
  GetCore()->SetForcedCursor(true);
  SetDisplay(m_ringing ? kRinging : kHome);
  m_created = true;
  return m_scriptManager->InitializeScript(m_scriptHandle);
}

void CPdaInterface::BuildScreen() {
  CCore* core = GetCore();
  if (std::unique_ptr<CJpegItem> background = MakeItem<CJpegItem>("FondUsers", "Jpg\\Pda_fond.jpg", core->GetWindow(), 0, 0)) {
    background->SetVisible(true);
    GetRoot()->SetItem(std::move(background));
  }
  // Appended in this order: the icons, then the buttons, the navigation backwards.
  AddIcon("Liaison", 8, 165, 64, "SPR_Liaison", "Spr\\pda_reseau.spr", m_pLink);
  AddIcon("Batterie", 34, 41, 63, "batspr", "Spr\\pda_batterie.spr", m_pBattery);
  AddIcon("Book", 39, 400, 61, "bookspr", "Spr\\pda_encyclo.spr", m_pBook);
  AddButton("Phone", 199, 63, 58, "phonespr", "Spr\\pda_tel.spr", false);
  AddButton("Gps", 203, 401, 60, "gpsspr", "Spr\\pda_gps.spr", false);
  AddButton("News", 165, 236, 59, "newsspr", "Spr\\pda_news.spr", true);
  AddButton("Debut", 674, 543, 52, "debspr", "Spr\\pda_rr.spr", false);
  AddButton("End", 875, 543, 53, "endspr", "Spr\\pda_ar.spr", false);
  AddButton("Next", 812, 543, 50, "nextspr", "Spr\\pda_a.spr", false);
  AddButton("Prev", 744, 543, 51, "prevspr", "Spr\\pda_r.spr", false);
  // The mask and the noise belong to no widget: Draw paints them by hand, over the display.
  m_pMask = AddOverlaySprite("Spr\\pda_masque.spr", kStillSprite, 312, 5);
  m_pNoise = AddOverlaySprite("Spr\\pda_bruit.spr", kNoiseFramePeriod, kDisplayX, kDisplayY);
  MakeGpsVideo();
  for (const Sound& sound : kSounds) m_soundManager->CreateSound(sound.name, sound.file, 0, false, true);
  if (m_pMainInterface == nullptr) return;
  // The visibility is read before the bar is borrowed and changed, so End can restore what the
  // player had. A widget that is not found counts as hidden.
  for (size_t i = 0; i < std::size(kSavedWidgets); ++i) {
    const CWidget* widget = m_pMainInterface->FindWidget(kSavedWidgets[i]);
    m_savedVisible[i] = widget != nullptr && widget->IsVisible();
  }
  // The text stays when the bar goes back: the PDA puts its own back.
  BorrowBar(/*clearText=*/false);
  m_pMainInterface->DisplayBackToGame(false);
  m_pMainInterface->DisplayBackToGame(true);
  if (CWidget* text = m_pMainInterface->GetCurrentTextArea()) {
    // Slots 0 to 2 follow kSavedWidgets; slot 3 is the text area.
    m_savedVisible[3] = text->IsVisible();
    text->SetVisible(false);
  }
}

// The icon pointer is taken before the sprite moves into its widget, which owns it from then on.
// It is null when the sprite could not be made, hence the tests before each SetFrame.
void CPdaInterface::AddIcon(const char* widget, int x, int y, int hint, const char* item, const char* file,
                            CSprItem*& icon) {
  std::unique_ptr<CSprItem> sprite =
      CreatedItem(std::unique_ptr<CSprItem>(CSprItem::Make()), item, file, kStillSprite, 0, 0,
                  GetCore()->GetScreenWidth(), GetCore()->GetScreenHeight(), false, true);
  icon = sprite.get();
  FitToItem(AddWidget(widget, x, y, 0, 0, hint, std::move(sprite)));
}

void CPdaInterface::AddButton(const char* widget, int x, int y, int hint, const char* item, const char* file,
                              bool enabled) {
  FitToItem(AddWidget(widget, x, y, 0, 0, hint,
                      MakeItem<CButtonItem>(item, file, "", 1, 0, 0, 0, GetCore()->GetScreenWidth(),
                                            GetCore()->GetScreenHeight(), 0, 3)));
  // Enable finds the widget by name, so it can run only after AddWidget.
  Enable(widget, enabled);
}

CSprItem* CPdaInterface::AddOverlaySprite(const char* file, int period, int x, int y) {
  std::unique_ptr<CSprItem> sprite =
      CreatedItem(std::unique_ptr<CSprItem>(CSprItem::Make()), "batspr", file, period, DesignX(x), DesignY(y),
                  GetCore()->GetScreenWidth(), GetCore()->GetScreenHeight(), false, true);
  if (sprite == nullptr) return nullptr;
  sprite->SetVisible(true);
  // The core's item list owns it from here on.
  GetCore()->AddItem(sprite.get());
  return sprite.release();
}

// The movie stays open beside any other: each movie player keeps its own
// decoder. A screen smaller than the layout gets the movie clipped.
void CPdaInterface::MakeGpsVideo() {
  m_gpsVideo.reset(CVideoItem::Make());
  if (m_gpsVideo != nullptr &&
      !m_gpsVideo->Create("AnimGps", this, "vid\\gps.zvf", DesignX(kDisplayX), DesignY(kDisplayY), kGpsWidth,
                          kGpsHeight, false, false)) {
    // Without a movie the pointer stays null, and Draw falls back to the still GPS picture
    // whatever m_gpsState says.
    m_gpsVideo.reset();
  }
}

void CPdaInterface::ReadGlobals() {
  auto flag = [this](const char* name) {
    ScriptValue value;
    // A missing or non-numeric global counts as 0.
    if (!m_scriptManager->GetValueWithName(name, value) || value.type != ScriptValue::Number) return 0.0f;
    return value.number;
  };
  m_encyclopedia = flag("bEncyclopedia") != 0;
  m_link = flag("bLiaison") != 0;
  m_battery = flag("bBatterie") != 0;
  m_callPending = flag("bAppel") != 0;
  m_gpsAvailable = flag("bGpsEnable") != 0;
  m_firstViewDone = flag("bPdaViewFirstTime") != 0;
  m_fromWarp = flag("bPdaFromWarp") != 0;
  m_newsArrived = flag("bNewArrived") != 0;
  // The global counts from 1 and the index from 0: 4 gives 3, which ShowNews turns back into
  // news4.jpg.
  m_lastNews = static_cast<int>(flag("nNewLetter") - 1);
}

// The battery, link, encyclopedia and news number are not written, because nothing in the PDA
// changes them.
void CPdaInterface::WriteGlobals() const {
  auto write = [this](const char* name, bool on) {
    ScriptValue value;
    value.type = ScriptValue::Number;
    value.number = on ? 1.0f : 0.0f;
    m_scriptManager->SetValueWithName(name, value);
  };
  write("bNewArrived", m_newsArrived);
  write("bAppel", m_callPending);
  write("bGpsEnable", m_gpsAvailable);
  write("bPdaViewFirstTime", m_firstViewDone);
  write("bReponduAppel", m_answered);
  // The scripts read this name, not the one the PDA was opened with.
  write("bPadFromWarp", false);
}

void CPdaInterface::ShowStatus() {
  // With a battery the first-view line is skipped: Create tests this flag right after the call,
  // and WriteGlobals stores it as done.
  if (m_battery) m_firstViewDone = true;
  // Frame 0 is kept for the powered-off device, see PowerOff, so the battery icon uses 1 and 2
  // here.
  if (m_pBattery != nullptr) m_pBattery->SetFrame(m_battery ? 2 : 1);
  if (m_pLink != nullptr) m_pLink->SetFrame(m_link ? 1 : 0);
  // Only the ringing stops: m_callPending is kept and written back, so the call can ring at a
  // later opening with a link.
  if (!m_link) m_ringing = false;
  if (m_pBook != nullptr) m_pBook->SetFrame(m_encyclopedia && m_battery ? 1 : 0);
  // BuildScreen adds both buttons disabled, and this is the one place that enables them; News is
  // enabled from the start.
  if (m_link) {
    Enable("Phone", true);
    Enable("Gps", true);
  }
}

void CPdaInterface::SetDisplay(const std::string& picture) {
  m_display = picture;
  CCore* core = GetCore();
  // The old picture must leave the core's list before the pointer is overwritten, or nothing here
  // could delete it any more.
  if (m_pPicture != nullptr) core->DeleteItem(m_pPicture);
  m_pPicture = new CJpegItem;
  // A picture that cannot be loaded leaves the display empty; its item has logged why.
  m_pPicture->Create("pictnews", picture, core->GetWindow(), DesignX(kDisplayX), DesignY(kDisplayY));
  m_pPicture->SetVisible(true);
  core->AddItem(m_pPicture);
}

void CPdaInterface::Say(int textId, int speaker, uint32_t colour) {
  if (m_pMainInterface != nullptr) m_pMainInterface->PlayDialog("Player1", speaker, textId, colour, m_soundManager);
}

// The event goes to the main interface's script, not to the PDA's own.
void CPdaInterface::SendSoundEvent(const char* name, int value) const {
  if (m_pMainInterface == nullptr) return;
  m_scriptManager->ActionNotifyScript(m_pMainInterface->GetScriptHandle(), name, "SoundEvent", nullptr, value);
}

CWidget* CPdaInterface::FindPdaWidget(const char* name) const {
  return GetRoot() != nullptr ? GetRoot()->FindByName(name) : nullptr;
}

int CPdaInterface::ButtonFrame(const char* name) const {
  const CWidget* widget = FindPdaWidget(name);
  const auto* button = widget != nullptr ? dynamic_cast<const CButtonItem*>(widget->GetItem()) : nullptr;
  return button != nullptr && button->GetSprItem() != nullptr ? button->GetSprItem()->GetFrame() : -1;
}

void CPdaInterface::SetFrame(const char* name, int frame) const {
  const CWidget* widget = FindPdaWidget(name);
  auto* button = widget != nullptr ? dynamic_cast<CButtonItem*>(widget->GetItem()) : nullptr;
  if (button != nullptr && button->GetSprItem() != nullptr) button->GetSprItem()->SetFrame(frame);
}

// The widget and its item each carry the flag, so both are set; IsEnabled reads the widget's.
void CPdaInterface::Enable(const char* name, bool enabled) const {
  CWidget* widget = FindPdaWidget(name);
  if (widget == nullptr) return;
  widget->SetEnabled(enabled);
  if (widget->GetItem() != nullptr) widget->GetItem()->SetEnabled(enabled);
}

bool CPdaInterface::IsEnabled(const char* name) const {
  const CWidget* widget = FindPdaWidget(name);
  return widget != nullptr && widget->IsEnabled();
}

void CPdaInterface::EnableNavigation(bool enabled) const {
  for (const char* name : kNavigation) Enable(name, enabled);
}

void CPdaInterface::Update(int gameTimeMs) {
  if (!m_created) return;
  CInterface::Update(gameTimeMs);
  m_scriptManager->ScriptUpdate(m_scriptHandle, static_cast<uint32_t>(gameTimeMs));
  CCore* core = GetCore();
  // The pointer stays hidden while a line is spoken, so no widget heard the
  // release of the click that cut it: that release is over all the same.
  if (!core->m_leftButton && core->m_previousLeftButton) m_skipNextRelease = false;
  // True only in the update where the button goes down, so a held button cuts one line and not the
  // next.
  const bool pressed = core->m_leftButton && !core->m_previousLeftButton;
  // A click cuts the spoken line short; the dialogue goes on for its script
  // to end, and the click's release presses nothing.
  if (m_pMainInterface != nullptr && m_pMainInterface->IsDialogPlaying() && pressed) {
    m_pMainInterface->StopVoice();
    m_skipNextRelease = true;
  }
  if (m_pMainInterface != nullptr) m_pMainInterface->AnimateBackToGame();
  // The rest of this update still runs after StopPuzzle.
  if (core->m_rightButton) {
    if (m_pMainInterface != nullptr) m_pMainInterface->StopDialog();
    core->StopPuzzle();
  }
  // The movie's path: Press sets kGpsRequested, ReleaseGps kGpsToStart, and here it becomes
  // kGpsPlaying. Past frame 370, so from 371 on, the comment is spoken, and kGpsCommented keeps it
  // from being spoken again.
  if (m_gpsState == kGpsToStart) {
    m_gpsState = kGpsPlaying;
    if (m_gpsVideo != nullptr) m_gpsVideo->Play();
  } else if (m_gpsState == kGpsPlaying && m_gpsVideo != nullptr && m_gpsVideo->GetMovie() != nullptr &&
             m_gpsVideo->GetMovie()->GetCurrentFrame() > kGpsCommentFrame) {
    Say(kGpsComment);
    m_gpsState = kGpsCommented;
  }
  UpdatePlaceSounds(gameTimeMs);
  // Runs before StepTimers, whose blinking frames then win over the frames set here.
  HighlightButtons();
  StepTimers(gameTimeMs);
  // Relies on the order of GpsState: what lies above kGpsToStart is playing, commented or not.
  if (m_gpsState > kGpsToStart && m_gpsVideo != nullptr) {
    m_gpsVideo->Update(gameTimeMs);
    const int status = m_gpsVideo->GetStatus();
    // Back to kGpsNone, so Draw shows the still picture again once the movie is over.
    if (status == CVideoItem::kReady || status == CVideoItem::kFinished) m_gpsState = kGpsNone;
  }
  if (m_pNoise != nullptr) m_pNoise->Update(gameTimeMs);
  // Set last, since StepTimers measures the elapsed time against the previous update.
  m_lastTime = gameTimeMs;
}

void CPdaInterface::HighlightButtons() const {
  const bool dialogue = m_pMainInterface != nullptr && m_pMainInterface->IsDialogPlaying();
  // While a line is spoken or a release is to be ignored, enabled buttons are held at the normal
  // frame; the button of the open page still gets its active frame below.
  if (dialogue || m_skipNextRelease) {
    for (const char* name : kButtons) {
      if (IsEnabled(name)) SetFrame(name, kNormalFrame);
    }
  }
  const char* active = m_mode == Mode::kPhone ? "Phone" : m_mode == Mode::kNews ? "News" : m_mode == Mode::kGps ? "Gps" : nullptr;
  if (active != nullptr && IsEnabled(active)) SetFrame(active, kActiveFrame);
}

// The power timer runs for a PDA with a battery too, where it limits the ringing. Without one,
// 30000 ms drop below 2000 after 28 s and the low-power picture appears; below 0 the device goes
// off. ReleasePhone and ReleaseGps set the timer to 1000, which is already under 2000, so the
// warning stays for about a second.
void CPdaInterface::StepTimers(int gameTimeMs) {
  const int elapsed = gameTimeMs - m_lastTime;
  if (m_powerTimer > 0) {
    m_powerTimer -= elapsed;
    if (!m_battery && m_powerTimer < kLowPowerMs) {
      SetDisplay(kLowPower);
      if (m_powerTimer < 0) PowerOff();
    }
    // PowerOff has cleared m_ringing, so this acts only with a battery. An unanswered call falls
    // silent, but m_callPending stays set and the call can ring at the next opening.
    if (m_powerTimer < 0 && m_ringing) {
      m_ringing = false;
      SetFrame("Phone", kNormalFrame);
      SetDisplay(kHome);
      SendSoundEvent("TelephoneSonne", 0);
    }
  }
  m_blinkTimer -= elapsed;
  // The overshoot is dropped: with updates 16 ms apart, 500 falls below 0 on the 32nd, after 512
  // ms.
  if (m_blinkTimer < 0) {
    m_blinkTimer = kBlinkMs;
    m_blinkPhase ^= 1;
  }
  // The phase, 0 or 1, is used directly as the sprite frame. Pressing the button clears its flag
  // and so ends its blinking.
  if (m_newsArrived) SetFrame("News", m_blinkPhase);
  if (m_ringing) SetFrame("Phone", m_blinkPhase);
  if (m_gpsAvailable && m_link) SetFrame("Gps", m_blinkPhase);
}

void CPdaInterface::PowerOff() {
  for (CSprItem* icon : {m_pBattery, m_pLink, m_pBook}) {
    if (icon != nullptr) icon->SetFrame(0);
  }
  for (const char* name : kButtons) Enable(name, false);
  m_mode = Mode::kHome;
  m_ringing = false;
  m_callConnected = false;
  // Draw then leaves out the picture and the noise but still paints the mask.
  m_showDisplay = false;
  m_blinkPhase = 0;
  m_poweredOff = true;
  m_soundManager->StopSound("BruitNews");
}

void CPdaInterface::ShowNews() {
  // Large enough for any int: 12 fixed characters, at most 11 for the number and the final zero.
  char picture[32];
  std::snprintf(picture, sizeof picture, "jpg\\news%d.jpg", m_news + 1);
  SetDisplay(picture);
  Say(kFirstNews + m_news);
  if (IsEnabled("News")) SetFrame("News", kNormalFrame);
  // All four are enabled first, because a step away from either end must bring back the two
  // buttons disabled there. One end at a time is enough, as ReleaseNews does not open the page
  // when m_lastNews is 0.
  EnableNavigation(true);
  if (m_news == 0) {
    Enable("Debut", false);
    Enable("Prev", false);
  } else if (m_news == m_lastNews) {
    Enable("Next", false);
    Enable("End", false);
  }
}

void CPdaInterface::StopGpsMovie() {
  if (m_gpsState == kGpsNone) return;
  if (m_gpsVideo != nullptr) m_gpsVideo->Stop();
  m_gpsState = kGpsNone;
}

void CPdaInterface::Notify(CWidget* widget, int kind, intptr_t) {
  // Widgets can report before Create is done or after End has begun; such events are dropped.
  if (widget == nullptr || !m_created) return;
  const std::string& name = widget->GetName();
  if (kind == kWidgetEnter && name == "Book" && m_pMainInterface != nullptr && m_pMainInterface->AreSubtitlesOn()) {
    m_pMainInterface->DisplayTextById(m_encyclopedia ? 1560 : 1559, &kHintText, 2);
  } else if (kind == kWidgetLeave && name == "Book" && m_pMainInterface != nullptr) {
    if (CWidget* text = m_pMainInterface->GetCurrentTextArea()) text->SetVisible(false);
  } else if (kind == kWidgetPress) {
    // Must come before Press: a press on Gps sets kGpsRequested, which StopGpsMovie would
    // otherwise wipe out. A press on another widget cuts the movie as well.
    StopGpsMovie();
    Press(name);
  } else if (kind == kWidgetRelease) {
    // Swallows just the release of the click that cut a spoken line; clearing the flag lets the
    // next one through.
    if (m_skipNextRelease) {
      m_skipNextRelease = false;
      return;
    }
    Release(name);
  }
}

void CPdaInterface::Press(const std::string& name) {
  if (name == "Phone") {
    m_soundManager->PlaySound("Telephone", 1, false);
    // m_ringing is cleared below, so m_callConnected carries the answered call over to
    // ReleasePhone.
    if (m_ringing) {
      m_callConnected = true;
      m_answered = true;
      SendSoundEvent("TelephoneSonne", 0);
    }
    // Cleared even when the phone has stopped ringing: a press then gives up the waiting call, and
    // bAppel goes back as 0.
    m_callPending = false;
    m_ringing = false;
  } else if (name == "News") {
    m_newsArrived = false;
    m_soundManager->PlaySound("News", 1, false);
  } else if (name == "Gps") {
    m_soundManager->PlaySound("News", 1, false);
    if (m_gpsAvailable) {
      m_gpsState = kGpsRequested;
      // The movie is offered once: bGpsEnable is written back as 0 and the button stops blinking.
      m_gpsAvailable = false;
    }
  } else if (name == "Debut" || name == "End") {
    m_soundManager->PlaySound("Fin", 1, false);
  } else if (name == "Prev" || name == "Next") {
    m_soundManager->PlaySound("Suivant", 1, false);
  } else if (name == "BackToGame" && m_pMainInterface != nullptr) {
    m_pMainInterface->PlayBackSound();
  }
}

void CPdaInterface::Release(const std::string& name) {
  if (name == "BackToGame") {
    GetCore()->StopPuzzle();
  } else if (name == "Phone") {
    ReleasePhone();
  } else if (name == "News") {
    ReleaseNews();
  } else if (name == "Gps") {
    ReleaseGps();
  } else if (m_mode == Mode::kNews) {
    Navigate(name);
  }
}

// Three outcomes in order of priority: no battery, a call answered by the press, or no
// transmission. The battery is tested first, so an answered call does not get through without one.
void CPdaInterface::ReleasePhone() {
  if (m_mode == Mode::kPhone) {
    m_mode = Mode::kHome;
    m_callConnected = false;
    SetDisplay(kHome);
    return;
  }
  if (!m_battery) {
    SetDisplay(kLowPower);
    m_powerTimer = 1000;
    Say(kPhoneNoBattery);
    GetCore()->Command("AddNewsText", "1410");
  } else if (m_callConnected) {
    SetDisplay(kConnected);
    Say(kCallConnected, 1, kYellowText);
    GetCore()->Command("AddNewsText", "1412");
  } else {
    SetDisplay(kNoTransmission);
    Say(kPhoneNoCall);
    GetCore()->Command("AddNewsText", "1411");
  }
  SetFrame("Phone", kNormalFrame);
  m_mode = Mode::kPhone;
  // The navigation buttons serve the news page only, so leaving for another page disables them.
  EnableNavigation(false);
  m_soundManager->StopSound("BruitGps");
  m_soundManager->StopSound("BruitNews");
}

void CPdaInterface::ReleaseNews() {
  // With nNewLetter at 1 the last index is 0, and the button's release does nothing.
  if (m_lastNews == 0) return;
  if (m_mode == Mode::kNews) {
    m_mode = Mode::kHome;
    SetDisplay(kHome);
    EnableNavigation(false);
    m_soundManager->StopSound("BruitNews");
    return;
  }
  m_mode = Mode::kNews;
  m_callConnected = false;
  ShowNews();
  m_soundManager->StopSound("BruitGps");
  m_soundManager->PlaySound("BruitNews", -1, true);
}

void CPdaInterface::ReleaseGps() {
  if (m_mode == Mode::kGps) {
    m_mode = Mode::kHome;
    SetDisplay(kHome);
    m_soundManager->StopSound("BruitGps");
    return;
  }
  if (m_battery) {
    SetDisplay(kGpsScreen);
    // Holds only when the press found the GPS available; otherwise the page shows its still
    // picture without movie or line. Update starts the movie from kGpsToStart.
    if (m_gpsState == kGpsRequested) {
      m_gpsState = kGpsToStart;
      Say(kGpsOpened);
    }
    SetFrame("Gps", kNormalFrame);
    m_soundManager->PlaySound("BruitGps", -1, true);
  } else {
    SetDisplay(kLowPower);
    m_powerTimer = 1000;
  }
  m_mode = Mode::kGps;
  m_callConnected = false;
  EnableNavigation(false);
  m_soundManager->StopSound("BruitNews");
}

void CPdaInterface::Navigate(const std::string& name) {
  int index = m_news;
  if (name == "Debut") index = 0;
  if (name == "Prev") index = m_news - 1;
  if (name == "Next") index = m_news + 1;
  if (name == "End") index = m_lastNews;
  // A name that is no navigation button leaves the index at m_news and ends here too, so the
  // current news is not spoken again. With m_lastNews 3, Next on index 3 gives 4 and is refused.
  if (index == m_news || index < 0 || index > m_lastNews) return;
  m_news = index;
  ShowNews();
}

const char* CPdaInterface::Command(const std::string& name, const std::string& arguments) {
  if (Is(name, "StopDialog")) {
    if (m_pMainInterface != nullptr) m_pMainInterface->StopDialog();
    // Takes the display home when the call's dialogue ends. Leaving the phone page clears
    // m_callConnected, so a late StopDialog does not close the page opened since.
    if (m_callConnected) {
      SetDisplay(kHome);
      m_mode = Mode::kHome;
      m_callConnected = false;
    }
  } else if (Is(name, "PlayDialog")) {
    int speaker = 0, textId = 0;
    std::sscanf(arguments.c_str(), "%d %d", &speaker, &textId);
    Say(textId, speaker, speaker != 0 ? kYellowText : kGreyText);
  }
  return nullptr;
}

// Painted from back to front: the screen, then the movie or the picture with its noise, and the
// mask last. The mask starts 18 to the left of the display and 17 above it in the layout.
void CPdaInterface::Draw() {
  CInterface::Draw();
  if (!m_created) return;
  if (m_gpsState != kGpsNone && m_gpsVideo != nullptr) {
    m_gpsVideo->OnPaint();
  } else if (m_showDisplay) {
    if (m_pPicture != nullptr) m_pPicture->OnPaint();
    if (m_pNoise != nullptr) m_pNoise->OnPaint();
  }
  if (m_pMask != nullptr) m_pMask->OnPaint();
}

// Drops the movie ahead of the refresh, and Refresh makes a new one; without that second half the
// GPS page would have only its still picture.
void CPdaInterface::PreRefresh() {
  CInterface::PreRefresh();
  m_gpsVideo.reset();
}

void CPdaInterface::Refresh() {
  CInterface::Refresh();
  if (m_created) MakeGpsVideo();
}

void CPdaInterface::End() {
  if (!m_created) {
    CModuleInterface::End();
    return;
  }
  // Cleared first, so that Update, Draw and Notify do nothing if the teardown below reaches them.
  m_created = false;
  WriteGlobals();
  for (const Sound& sound : kSounds) m_soundManager->DestroySound(sound.name);
  GiveBarBack();
  if (m_pMainInterface != nullptr) {
    for (size_t i = 0; i < std::size(kSavedWidgets); ++i) {
      if (CWidget* widget = m_pMainInterface->FindWidget(kSavedWidgets[i])) widget->SetVisible(m_savedVisible[i]);
    }
    // After a warp the text area stays hidden, whatever its state was before.
    if (CWidget* text = m_pMainInterface->GetCurrentTextArea()) text->SetVisible(m_savedVisible[3] && !m_fromWarp);
  }
  CModuleInterface::End();
  m_gpsVideo.reset();
  CCore* core = GetCore();
  for (CItem* item : {static_cast<CItem*>(m_pMask), static_cast<CItem*>(m_pNoise), static_cast<CItem*>(m_pPicture)}) {
    if (item != nullptr) core->DeleteItem(item);
  }
  // Nulled because SetDisplay deletes the picture it finds here, and a second Create would
  // otherwise hand it a dead pointer.
  m_pMask = m_pNoise = nullptr;
  m_pPicture = nullptr;
  // Pairs with the SetForcedCursor(true) in Create.
  core->SetForcedCursor(false);
}
