#pragma once

// The game state the scripts own, in their global numbers: the heroine's
// life, the bonus points, the devices, the act, news and calls. A global
// that does not exist reads as 0; a flag is set when its number is exactly 1.
bool IsOrlaLifeFull();
int GetBonus();
bool IsBatteryOn();
bool IsEncyclopediaOn();
bool IsNewArrived();
bool IsCallPending();
bool IsLinkAvailable();
void EnableDevices();
int GetNewPrice();
bool ClearNewPrice();
// The 0-based act: "nActe" - 1, except that a few places already belong to
// the fifth act while "nActe" is 3 or 4. Without a current decor or scene no
// place matches.
int GetActIndex();

// The global's number (0 when it does not exist), and its setting.
float GetScriptGlobal(const char* name);
void SetScriptGlobal(const char* name, float value);
