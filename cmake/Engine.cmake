# Helpers that turn each source folder into one object library and gather them
# into the one engine library. A folder's sources are found by glob, so adding
# a file needs no edit here; a folder's own CMakeLists.txt (optional) may add
# compile options to its target, named engine_<folder>.

set(ENGINE_OBJECT_LIBRARIES "" CACHE INTERNAL "")

function(engine_object_library target dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  if(NOT sources)
    return()
  endif()
  add_library(${target} OBJECT ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ENGINE_EXTERNAL_LIBS})
  set(ENGINE_OBJECT_LIBRARIES ${ENGINE_OBJECT_LIBRARIES} ${target} CACHE INTERNAL "")
  if(EXISTS ${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

function(engine_add_platform_layers)
  file(GLOB layers LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/platform/*)
  foreach(layer ${layers})
    if(IS_DIRECTORY ${layer})
      get_filename_component(name ${layer} NAME)
      engine_object_library(engine_platform_${name} ${layer})
    endif()
  endforeach()
endfunction()

function(engine_add_subsystem folder)
  engine_object_library(engine_${folder} ${CMAKE_SOURCE_DIR}/${folder})
endfunction()

# The engine library holds every object; it is linked whole so that objects
# reached only through their static initialisers are kept.
function(engine_add_library)
  add_library(engine STATIC)
  target_link_libraries(engine PRIVATE ${ENGINE_OBJECT_LIBRARIES})
  target_include_directories(engine PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(engine PUBLIC ${ENGINE_EXTERNAL_LIBS})
  add_library(engine_whole INTERFACE)
  target_link_libraries(engine_whole INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,engine>")
endfunction()
