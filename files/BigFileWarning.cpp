/*
 * Logs a warning, with the caption on the line above the text.
 */
#include "files/BigFileWarning.h"

#include "core/Log.h"

void ShowBigFileWarning(const char* text, const char* caption) { LogMessage("%s\n%s\n", caption, text); }
