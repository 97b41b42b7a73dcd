#pragma once

// The script functions of sprite-world figures: their animations, frame
// rates, behaviours, the pointer test, and turning the panorama to one.
// Every script state opened after this call has them.
void RegisterSpwScriptApi();
