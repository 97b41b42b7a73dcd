# cmake -D SOURCE=file -D FLAGS=a|b|... -P ClangCompiles.cmake
# Compiles one source file with clang, as the fuzz build would, and writes
# nothing: the test fails when clang refuses the file, and says it is
# skipped where clang is not installed.
find_program(clang NAMES clang++ clang++-19 clang++-18 clang++-17 clang++-16 clang++-15 clang++-14)
if(NOT clang)
  message("clang++ is not installed: the check is skipped")
  return()
endif()
string(REPLACE "|" ";" flags "${FLAGS}")
execute_process(COMMAND ${clang} ${flags} -c ${SOURCE} -o /dev/null RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${clang} cannot compile ${SOURCE}")
endif()
message("${clang} compiles ${SOURCE}")
