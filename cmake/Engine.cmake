# Helpers that build the engine floor by floor. Each folder is one library
# that links only the floors it builds on; cmake/Floors.cmake lists them from
# the bottom up. A floor's sources are found by glob, so adding a file needs
# no edit here; a folder's own CMakeLists.txt (optional) may add compile
# options to its target, engine_<folder> (engine_platform_<layer> for the
# layers under platform/).
#
# A floor sees only its own headers and those of the floors below it: the
# source root is never an include directory of the engine. Each folder is
# reached through a directory of its own in the build tree holding one link
# to it (build/floors/<target>/<folder>), which a library hands on to what
# links it, so an include of a floor above fails to compile. The core's
# accessor header is reached the same way, alone, from any floor that links
# engine_core_accessor.

set(ENGINE_FLOOR_DIR ${CMAKE_BINARY_DIR}/floors)
set(ENGINE_FLOORS "" CACHE INTERNAL "")
file(REMOVE ${ENGINE_FLOOR_DIR}/floors.txt)

# engine_<folder with / as _>; the accessor header is engine_core_accessor.
function(engine_floor_target folder out)
  if(folder STREQUAL "core/Core.h")
    set(${out} engine_core_accessor PARENT_SCOPE)
    return()
  endif()
  string(REPLACE "/" "_" name ${folder})
  set(${out} engine_${name} PARENT_SCOPE)
endfunction()

# The targets of the floors named.
function(engine_floor_targets out)
  set(targets)
  foreach(floor ${ARGN})
    engine_floor_target(${floor} target)
    list(APPEND targets ${target})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The include directory through which `folder` is seen; with file names after
# the output variable, only those files of it.
function(engine_floor_includes target folder out)
  set(root ${ENGINE_FLOOR_DIR}/${target})
  get_filename_component(parent ${root}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(ARGN)
    file(MAKE_DIRECTORY ${root}/${folder})
    foreach(file ${ARGN})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder}/${file} ${root}/${folder}/${file} SYMBOLIC)
    endforeach()
  else()
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# Writes one line of the floors table that the include-order test reads:
# the folder, then the folders it builds on.
function(engine_record_floor folder)
  set(ENGINE_FLOORS ${ENGINE_FLOORS} ${folder} CACHE INTERNAL "")
  string(REPLACE ";" " " below "${ARGN}")
  file(APPEND ${ENGINE_FLOOR_DIR}/floors.txt "${folder}: ${below}\n")
endfunction()

# engine_floor(FOLDER [OBJECT] [BELOW floor...] [LIBRARIES external...])
# One floor: its library, built from FOLDER/*.cpp, linking the floors BELOW
# it and the outside LIBRARIES its sources use; static, or with OBJECT a
# set of objects. A folder of headers alone gives an interface library.
function(engine_floor folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "OBJECT" "" "BELOW;LIBRARIES")
  engine_floor_target(${folder} target)
  engine_floor_includes(${target} ${folder} includes)
  engine_floor_targets(below ${arg_BELOW})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c)
  if(sources)
    if(arg_OBJECT)
      add_library(${target} OBJECT ${sources})
    else()
      add_library(${target} STATIC ${sources})
    endif()
    target_include_directories(${target} PUBLIC ${includes})
    target_link_libraries(${target} PUBLIC ${below} ${arg_LIBRARIES})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${includes})
    target_link_libraries(${target} INTERFACE ${below} ${arg_LIBRARIES})
  endif()
  engine_record_floor(${folder} ${arg_BELOW})
  if(EXISTS ${CMAKE_SOURCE_DIR}/${folder}/CMakeLists.txt)
    add_subdirectory(${CMAKE_SOURCE_DIR}/${folder})
  endif()
endfunction()

# engine_core_accessor(BELOW floor... HEADERS file...)
# The core's accessor header and the headers of the core that it includes:
# the one way a floor reaches the core's class.
function(engine_core_accessor)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "BELOW;HEADERS")
  engine_floor_includes(engine_core_accessor core includes ${arg_HEADERS})
  add_library(engine_core_accessor INTERFACE)
  target_include_directories(engine_core_accessor INTERFACE ${includes})
  engine_floor_targets(below ${arg_BELOW})
  target_link_libraries(engine_core_accessor INTERFACE ${below})
  engine_record_floor(core/Core.h ${arg_BELOW})
endfunction()

# The engine whole: the core's implementation on top of every floor. The
# floors below the core call into it through the accessor, so its objects go
# into every program whole, ahead of the floors' libraries; the linker then
# finds everything the floors ask of the core already there.
function(engine_top)
  engine_floor(core OBJECT BELOW ${ENGINE_FLOORS})
  add_library(engine INTERFACE)
  target_sources(engine INTERFACE $<TARGET_OBJECTS:engine_core>)
  target_link_libraries(engine INTERFACE engine_core)
  # Tools, tests and benchmarks stand above the engine and see all of it.
  target_include_directories(engine INTERFACE ${CMAKE_SOURCE_DIR})
endfunction()

# A program that stands above the engine (a test, a tool, a corpus replay)
# links what the caller's floor_<name> lists, where it set one, and the whole
# engine otherwise; it sees the whole source tree.
function(engine_link_program target name)
  if(DEFINED floor_${name})
    set(libraries ${floor_${name}})
  else()
    set(libraries engine)
  endif()
  target_link_libraries(${target} PRIVATE ${libraries})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()

# engine_avx2_sources(FOLDER file...), engine_avx512_sources(FOLDER file...)
# Files of a floor built for a wider instruction set as a whole: each takes
# the set's compile flags of its own, since a target pragma in the file is
# GCC's alone (clang ignores it). Each is listed for tests/fuzz, which
# compiles it with clang: the fuzz build is the one clang build, and CI does
# not make it.
function(engine_simd_sources folder options)
  engine_floor_target(${folder} target)
  foreach(file ${ARGN})
    set_source_files_properties(${CMAKE_SOURCE_DIR}/${folder}/${file} TARGET_DIRECTORY ${target}
      PROPERTIES COMPILE_OPTIONS "${options}")
    set_property(GLOBAL APPEND PROPERTY ENGINE_SIMD_SOURCES ${folder}/${file})
  endforeach()
endfunction()

function(engine_avx2_sources folder)
  engine_simd_sources(${folder} -mavx2 ${ARGN})
endfunction()

# The AVX-512 of the byte-permuting loops: foundation, byte and word lanes,
# 256-bit forms and byte permutations (callers check HasAvx512Vbmi()).
function(engine_avx512_sources folder)
  engine_simd_sources(${folder} "-mavx512f;-mavx512bw;-mavx512vl;-mavx512vbmi" ${ARGN})
endfunction()
