// Linked into every program of the sanitizer build, so that a test, a tool
// and the game itself read the same leak suppressions however they are
// started. Options given in LSAN_OPTIONS still come after these.
extern "C" const char* __lsan_default_options() {
  return "suppressions=" ENGINE_LEAK_SUPPRESSIONS;
}

// The window and sound layers load system libraries at run time and unload
// them on the way out. A leak inside an unloaded library is reported from an
// unmapped address that no suppression can name, so in this build libraries
// stay mapped until the process ends and their leaks keep their names.
extern "C" int dlclose(void*) { return 0; }
