#pragma once

#include <cstdint>
#include <string>

// The DirectX version the display layer stands for, and the choice of the
// display driver and 3D device by name, logged for the player's report.

// 0 none, 0x100 to 0x601 older versions, 0x700 version 7 or later.
extern uint32_t DirectXVersion;
// 0 unknown, 1 Windows 95/98/Me, 2 Windows NT.
extern int DirectXPlatform;

// Our display layer offers everything of version 7 on an NT-like system.
void ProbeDirectXVersion(uint32_t& version, int& platform);

// False below version 7 or when no driver has exactly that name; otherwise
// makes it current and logs the 16-bit modes of the screen's size.
bool SelectDisplayDriver(const std::string& driverName);
// False below version 7, or without a driver or a 3D device of exactly those
// names; otherwise makes both current and logs the device and its z-buffer
// formats.
bool SelectDisplayDevice(const std::string& driverName, const std::string& deviceName);
