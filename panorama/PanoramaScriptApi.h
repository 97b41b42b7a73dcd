#pragma once

// Adds the script functions that steer the panorama camera to the script API.
void RegisterPanoramaScriptApi();
