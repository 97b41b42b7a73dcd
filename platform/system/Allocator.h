#pragma once

namespace plat {

// Keeps the memory the program frees for its next allocations instead of
// handing it back to the system: surfaces and frame buffers are freed and
// made again at every display reset and change of screen, and every page
// handed back is faulted in again, zeroed, at its next use. Called once, at
// the start of the program.
void KeepFreedMemoryForReuse();

}  // namespace plat
