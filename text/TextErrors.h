#pragma once

// Error codes of the text library, kept in CTextManager::lastError.
constexpr int TEXT_ERR_NO_TEXT = -7425;
constexpr int TEXT_ERR_HLINE = -7430;
constexpr int TEXT_ERR_CAP = -7440;
constexpr int TEXT_ERR_LINE_SIZE = -7450;

// The library's version number and text; callers compiled against another
// version are warned by CTextManager::CheckVersion.
constexpr int TEXT_LIBRARY_VERSION = 25801;
constexpr const char* TEXT_LIBRARY_VERSION_TEXT = "Vesk Text Library Version 2.58.01";

// The message of `code` behind the prefix "VeskText Manager Error %4d\t", in
// one static buffer that every call overwrites. The detail is not shown.
const char* GetErrorText(int code, int detail);
