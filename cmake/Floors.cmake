# The floors of the engine from the bottom up, in the order of building: each
# folder with the floors its sources include and the outside libraries they
# use. A floor links what it lists and, through it, everything further down.

# Our replacements for the operating system's services.
engine_floor(platform/system LIBRARIES PkgConfig::SDL2 Threads::Threads)
engine_floor(platform/d3d BELOW platform/system)
engine_floor(platform/jpeg LIBRARIES JPEG::JPEG)
engine_floor(platform/sprite BELOW platform/system)
engine_floor(platform/text BELOW platform/system LIBRARIES PkgConfig::FREETYPE)
engine_floor(platform/audio BELOW platform/system)
engine_floor(platform/debuglink BELOW platform/system)
engine_floor(platform/display BELOW platform/system LIBRARIES PkgConfig::X11)
engine_floor(platform/input BELOW platform/system platform/text)
engine_floor(platform/print BELOW platform/text LIBRARIES PkgConfig::CAIRO)

# What every floor needs: log, processor and clock, application frame and
# scheduler, plain value types, scan codes.
engine_floor(base BELOW platform/system)
engine_floor(files BELOW base platform/system)
# Any floor above the files may reach the core's class through its accessor.
engine_core_accessor(BELOW files HEADERS Core.h CoreCommand.h CursorState.h RandomInt.h ScratchTexture.h)
engine_floor(display BELOW base platform/d3d platform/display platform/input platform/text)
engine_floor(text BELOW display)
engine_floor(math3d BELOW base)
engine_floor(script BELOW base files core/Core.h platform/debuglink LIBRARIES PkgConfig::LUA)
engine_floor(sound BELOW script platform/audio LIBRARIES PkgConfig::VORBISFILE)
engine_floor(raster BELOW display)
# The 3D scenes' mesh pipelines feed the rasterizer's spans.
engine_floor(render3d BELOW display math3d raster)
engine_floor(scene BELOW render3d sound text platform/jpeg platform/sprite)
engine_floor(panorama BELOW scene raster)
engine_floor(save BELOW scene platform/print)
engine_floor(video BELOW scene LIBRARIES Xvid::xvidcore)
# The main interface takes the save thumbnail before it leaves the world;
# the gallery and the PDA show movies.
engine_floor(game BELOW panorama save video)
