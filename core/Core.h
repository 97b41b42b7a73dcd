#pragma once

// The accessor of the engine core, for every subsystem: the core's class
// (core/CoreObject.h) holds the managers of the running game. The game's
// start routine registers its own core with CCore::SetInstance before
// anything asks for it; otherwise the first GetCore makes a plain one.
class CCore;

CCore* GetCore();
