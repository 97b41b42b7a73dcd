# Every library the engine uses comes from a Debian package (scripts/install-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
# SDL's X11 window is watched for a lost connection through Xlib itself.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
# Printed pages become PDF files.
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo cairo-pdf cairo-ft)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile vorbis ogg)
# sprtool reads PNG pictures.
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
# The encoder only makes test fixtures.
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc)
# The C++ build of Lua 5.1: a script error unwinds C++ frames, so destructors run.
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.1-c++)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)
find_package(GTest REQUIRED)
if(ENGINE_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()

find_path(XVIDCORE_INCLUDE_DIR xvid.h REQUIRED)
find_library(XVIDCORE_LIBRARY xvidcore REQUIRED)
add_library(Xvid::xvidcore UNKNOWN IMPORTED)
set_target_properties(Xvid::xvidcore PROPERTIES
  IMPORTED_LOCATION ${XVIDCORE_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${XVIDCORE_INCLUDE_DIR})
