# Runs sprtool over the frames a generator listed in FOLDER/frames.txt
# ("X Y FILE" each, in frame order) and writes the sprite OUT.
# Usage: cmake -DSPRTOOL=... -DFOLDER=... -DOUT=... -P SpriteFromFrames.cmake
file(STRINGS ${FOLDER}/frames.txt lines)
set(arguments)
foreach(line ${lines})
  string(REPLACE " " ";" fields "${line}")
  list(GET fields 0 x)
  list(GET fields 1 y)
  list(GET fields 2 picture)
  list(APPEND arguments --frame ${x} ${y} ${FOLDER}/${picture})
endforeach()
execute_process(COMMAND ${SPRTOOL} spr ${OUT} ${arguments} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "sprtool could not make ${OUT}")
endif()
