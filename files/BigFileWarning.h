#pragma once

// The archive library's warnings (a library or a format of another
// version): shown to the user, who acknowledges them; work goes on.
void ShowBigFileWarning(const char* text, const char* caption);
