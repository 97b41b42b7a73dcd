/*
 * Shows the main interface's texts and runs its dialogues. One of three text areas is the current
 * one, m_textArea, which SelectTextArea switches; the DisplayText family writes to it, and
 * UpdateTimedText clears it when a timed text runs out. A spoken line goes from PlayDialog through
 * SpeakLine to PlayVoice, a question from PlayMultipleChoiceDialog to ShowChoices, and StopDialog
 * gives input back to the world. PlayDialog has to come before the question and the stop, since it
 * saves the mouse position they put back.
 */
#include "core/Core.h"
#include "display/DirectDrawWindow.h"
#include "display/InputDispatch.h"
#include "display/TranslucentRect.h"
#include "base/ScanCodes.h"
#include "game/MainInterface.h"
#include "game/MainInterfaceWidgets.h"
#include "panorama/SpwItem.h"
#include "panorama/WarpItem.h"
#include "platform/system/Time.h"
#include "scene/TxtItem.h"
#include "scene/ZoneItem.h"
#include "sound/SoundManagerEx.h"
#include "text/TextManager.h"

namespace {

constexpr int kChoiceCursor = 8;
constexpr int kVoiceChannel = 1;
constexpr int kNoAnswer = -1;
// Plain subtitles and voices: mode -1 and above show a subtitle, below it the voice only.
constexpr int kVoiceOnlyMode = -1;

}  // namespace

std::string CMainInterface::TextOf(int id) {
  const char* text = id >= 0 ? GetCore()->GetTextTable().GetString(uint32_t(id)) : nullptr;
  return text != nullptr ? text : "";
}

// ---- Text areas ----

CTxtItem* CMainInterface::GetCurrentText() const {
  return m_textArea != nullptr ? dynamic_cast<CTxtItem*>(m_textArea->GetItem()) : nullptr;
}

CChoiceTextItem* CMainInterface::GetChoiceItem() const {
  return m_textAreas[kChoiceArea] != nullptr ? dynamic_cast<CChoiceTextItem*>(m_textAreas[kChoiceArea]->GetItem())
                                             : nullptr;
}

void CMainInterface::SelectTextArea(int kind) {
  if (kind == m_textAreaKind || m_textAreas[0] == nullptr) return;
  m_timedTextStart = kTimerOff;
  // An unknown kind falls back to the subtitle area, yet m_textAreaKind keeps the kind asked for,
  // so asking for it again returns at once above.
  const int shown = kind == kSecondArea || kind == kChoiceArea ? kind : kSubtitleArea;
  for (int i = 0; i < 3; ++i) Show(m_textAreas[i], i == shown && m_textAreasShown);
  m_textArea = m_textAreas[shown];
  m_textAreaKind = kind;
}

void CMainInterface::DisplayText(const std::string& text, const uint32_t* colour, int vAlign) {
  // The choice area holds a question's links, so a plain text goes to the subtitle area instead.
  if (m_textAreaKind == kChoiceArea) SelectTextArea(kSubtitleArea);
  if (m_textArea == nullptr) return;
  Show(m_textArea, !text.empty());
  m_timedTextStart = kTimerOff;
  if (CTxtItem* item = GetCurrentText()) {
    item->colour = *colour;
    item->SetAlignment(kCentred, vAlign);
    item->SetText(text.c_str());
  }
}

void CMainInterface::DisplayTextById(int textId, const uint32_t* colour, int vAlign) {
  DisplayText(TextOf(textId), colour, vAlign);
}

void CMainInterface::DisplayTimedText(const std::string& text, uint32_t milliseconds, uint32_t colour) {
  DisplayText(text, &colour, kCentred);
  // DisplayText switches the timer off, so the start has to be set after it; the other way round
  // the text would stay.
  m_timedTextStart = Now();
  m_timedTextDuration = milliseconds;
}

void CMainInterface::DisplayTimedTextById(int textId, uint32_t milliseconds, uint32_t colour) {
  DisplayTimedText(TextOf(textId), milliseconds, colour);
}

void CMainInterface::UpdateTimedText() {
  // A text started at 10000 for 3000 ms is still there at 13000 and goes at 13001.
  if (m_timedTextStart == kTimerOff || Now() - m_timedTextStart <= m_timedTextDuration) return;
  m_timedTextStart = m_timedTextDuration = kTimerOff;
  DisplayText("", &kNoColour, kCentred);
}

// A half-transparent black band behind the current area.
void CMainInterface::DrawTextBackground() {
  CDirectDrawSurface& screen = CDirectDrawWindow::BackSurface;
  const CCore* core = GetCore();
  if (!screen.IsCreated()) return;
  const float W = float(core->GetScreenWidth()), H = float(core->GetScreenHeight());
  // The edges are fractions of the screen: at 1024 by 768 the first band runs from (124, 609) to
  // (900, 749).
  const bool upper = m_textArea == m_textAreas[kSubtitleArea] || m_textArea == m_textAreas[kChoiceArea];
  const CRect rect = upper ? CRect(int(W * 0.12109375f), int(H * 0.79296875f), int(W * 0.87890625f),
                                   int(H * 0.97526044f))
                           : CRect(int(W * 0.107421875f), int(H * 0.859375f), int(W * 0.8828125f),
                                   int(H * 0.9895833f));
  DrawTranslucentRect(screen, rect, 0x80000000u);
}

// Unlike DisplayText, this neither leaves the choice area, which SpeakLine has done before, nor
// hides the area when the text is empty.
void CMainInterface::ShowSubtitle(int textId, uint32_t colour) {
  m_timedTextStart = kTimerOff;
  if (CTxtItem* item = GetCurrentText()) {
    item->colour = colour;
    item->SetAlignment(kCentred, kCentred);
    item->SetText(TextOf(textId).c_str());
  }
  if (m_textArea != nullptr) Show(m_textArea, true);
}

// ---- Dialogues ----

void CMainInterface::SuspendWorldInput() {
  // The flag keeps the calls paired: PlayDialog and ShowChoices may both suspend, and the one
  // resume in StopDialog still undoes it.
  if (m_worldInputSuspended) return;
  CWarpItem::SuspendMouseScroll();
  CSpwItem::EnableAll(false);
  CZoneItem::EnableAll(false);
  m_worldInputSuspended = true;
}

void CMainInterface::ResumeWorldInput() {
  if (!m_worldInputSuspended) return;
  CWarpItem::ResumeMouseScroll();
  CSpwItem::EnableAll(true);
  CZoneItem::EnableAll(true);
  m_worldInputSuspended = false;
}

// Returns whether a voice started; either way world input stays suspended until StopDialog. Modes
// from 0 up get their subtitle inside SpeakLine, mode -1 gets it here, and lower modes get none.
bool CMainInterface::PlayDialog(const std::string& text, int mode, int replyId, uint32_t colour,
                                CSoundManagerEx* sounds) {
  m_voiceSounds = sounds;
  m_savedMouseX = MousePosition.x;
  m_savedMouseY = MousePosition.y;
  GetCore()->ShowCursor(false);
  SuspendWorldInput();
  if (mode < kVoiceOnlyMode) {
    const bool spoken = SpeakLine(text, mode, replyId, colour, sounds);
    if (spoken) SetDialogPlaying(true);
    return spoken;
  }
  if (mode == kVoiceOnlyMode) {
    const bool spoken = SpeakLine(text, mode, replyId, colour, sounds);
    if (spoken && AreSubtitlesOn()) {
      ShowSubtitle(replyId, colour);
      SetDialogPlaying(true);
    }
    return spoken;
  }
  return SpeakLine(text, mode, replyId, colour, sounds);
}

bool CMainInterface::SpeakLine(const std::string&, int mode, int replyId, uint32_t colour, CSoundManagerEx* sounds) {
  SetEnabled(false);
  // m_questionCursor is left alone here: StopDialog still needs to know that a question came up
  // before this reply.
  m_questionShown = false;
  if (m_textAreaKind == kChoiceArea) SelectTextArea(kSubtitleArea);
  const bool spoken = PlayVoice(replyId, sounds);
  if (spoken && mode >= 0 && AreSubtitlesOn()) ShowSubtitle(replyId, colour);
  return spoken;
}

std::string CMainInterface::VoiceFile(const std::string& voice) {
  return voice == "BLABLA.WAV" ? "wav\\Blabla.wav" : "OGG\\" + voice + ".ogg";
}

bool CMainInterface::PlayVoice(int replyId, CSoundManagerEx* sounds) {
  // Set before the checks, so a reply without a voice counts as a running dialogue too, until
  // StopDialog ends it.
  SetDialogPlaying(true);
  std::string text, voice;
  if (replyId < 0 || sounds == nullptr || !GetCore()->GetTextTable().GetTextAndVoice(uint32_t(replyId), text, voice)) {
    return false;
  }
  // The id in decimal names the sound; StopVoice finds the voice again by this name.
  SetReplyName(std::to_string(replyId));
  const std::string file = VoiceFile(voice);
  const char* name = GetReplyName().c_str();
  if (!sounds->CreateSound(name, file.c_str(), kVoiceChannel, true, true)) return false;
  if (!sounds->PlaySound(name, 1, false)) return false;
  m_voiceStopped = false;
  return true;
}

std::string CMainInterface::BuildChoiceText(const int ids[4]) {
  std::string text;
  // Ids 12, 15, -1, 20 give two lines, "@12[...]" and "@15[...]": the first -1 ends the list, so
  // 20 is not reached.
  for (int i = 0; i < 4 && ids[i] != kNoAnswer; ++i) {
    text.append(1, '@').append(std::to_string(ids[i])).append(1, '[').append(TextOf(ids[i])).append("]\r\n");
  }
  return text;
}

bool CMainInterface::PlayMultipleChoiceDialog(const std::string&, int, int a, int b, int c, int d, uint32_t,
                                              uint32_t) {
  CCore* core = GetCore();
  core->ShowCursor(true);
  CItem* menuCursor = core->FindItem("spr\\c_menu.spr");
  if (menuCursor != nullptr) {
    core->SetDragCursor(menuCursor);
  } else {
    core->SetCursor(kChoiceCursor);
  }
  MousePosition.x = m_savedMouseX;
  MousePosition.y = m_savedMouseY;
  const int ids[4] = {a, b, c, d};
  return ShowChoices(ids);
}

bool CMainInterface::ShowChoices(const int ids[4]) {
  SetEnabled(false);
  m_questionCursor = m_questionShown = true;
  SelectTextArea(kChoiceArea);
  CCore* core = GetCore();
  core->SetCursor(kChoiceCursor);
  core->CenterView(false);
  SuspendWorldInput();
  // The base class is not given the answers: they go into the choice item below, and only if this
  // call succeeded and the first id is not -1.
  const bool shown = CInterface::PlayMultipleChoiceDialog("", 0, 0, 0, 0, 0, 0, 0);
  if (shown && ids[0] != kNoAnswer) {
    if (CChoiceTextItem* choice = GetChoiceItem()) choice->ChangeText(BuildChoiceText(ids), 2, 0);
  }
  if (m_textArea != nullptr) Show(m_textArea, true);
  return shown;
}

// The voice is not stopped: a line still playing runs to its end.
void CMainInterface::StopDialog() {
  CInterface::StopDialog();
  if (m_textArea != nullptr) Show(m_textArea, false);
  ResumeWorldInput();
  CCore* core = GetCore();
  core->ShowCursor(true);
  MousePosition.x = m_savedMouseX;
  MousePosition.y = m_savedMouseY;
  // After a question the middle of the screen replaces the saved position, (512, 384) at 1024 by
  // 768, and the centring that ShowChoices turned off comes back.
  if (m_questionCursor) {
    MousePosition.x = core->GetScreenWidth() / 2;
    MousePosition.y = core->GetScreenHeight() / 2;
    core->CenterView(true);
  }
  m_questionShown = m_questionCursor = false;
  SetDialogPlaying(false);
  SetEnabled(true);
  core->ReleaseCursor();
}

// A press skips in the frame it begins. The latched button is cleared by an
// item that took the click (an answer chosen), so it alone would take the
// same press, still held in the next frame, for a new one and skip the
// reply that answer started: a press of the left button is new only when
// the button was up in the frame before.
void CMainInterface::CheckSkipKey() {
  CCore* core = GetCore();
  const bool space = KeyState[kScanSpace] != 0;
  const bool down = core->m_leftButton || space;
  const bool pressed = (core->m_leftButton && !core->m_previousLeftButton) || space;
  if (!m_skipKeyHeld && pressed) SkipDialog();
  // Follows button and Space alike, new or held: Space kept down for three frames skips once, and
  // pressing one while the other is down skips nothing.
  m_skipKeyHeld = down;
}

bool CMainInterface::SkipDialog() {
  if (!IsDialogPlaying()) return false;
  // A question is not skipped; true tells only that a dialogue is on, not that a voice was
  // stopped.
  if (m_questionShown) return true;
  StopVoice();
  return true;
}

void CMainInterface::StopVoice() {
  if (m_voiceStopped || GetCore()->GetCursorState().IsVisible()) return;
  // Set before StopSound, since a line the scripts start during that call sets it back to false in
  // PlayVoice; set afterwards, it would mark the new voice as stopped.
  m_voiceStopped = true;
  // The scripts hear the line end as it stops, and may start the next one:
  // its subtitle stays.
  const std::string line = GetReplyName();
  if (m_voiceSounds != nullptr && m_voiceSounds->HasSound(line.c_str()) && !m_voiceSounds->StopSound(line.c_str())) {
    // Not stopped: a later skip tries again.
    m_voiceStopped = false;
    return;
  }
  // The name alone would not do: the same reply may have been started again, and then
  // m_voiceStopped is false and its subtitle stays.
  if (AreSubtitlesOn() && GetReplyName() == line && m_voiceStopped) {
    if (CTxtItem* item = GetCurrentText()) item->SetText("");
  }
}
