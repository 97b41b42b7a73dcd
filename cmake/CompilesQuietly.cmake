# cmake -D COMPILER=c++ -D SOURCE=file -D FLAGS=a|b|... -P CompilesQuietly.cmake
# Compiles one source file as the build does and writes nothing: the check
# fails when the compiler refuses the file or says anything about it, a
# warning or a note, since a newcomer's build is to print none.
string(REPLACE "|" ";" flags "${FLAGS}")
execute_process(COMMAND ${COMPILER} ${flags} -c ${SOURCE} -o /dev/null RESULT_VARIABLE result
                OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT result EQUAL 0 OR NOT said STREQUAL "")
  message(FATAL_ERROR "${SOURCE} does not compile quietly:\n${said}")
endif()
message("${SOURCE} compiles quietly")
