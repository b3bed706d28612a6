# Every C++ source and header of the tree is in the house style (.clang-format at the top).
# Other clang-format versions lay some constructs out differently, so only the version the
# style was set with judges it; any other skips the test.
#   cmake -DCLANG_FORMAT=<program> -DSOURCE=<repository> -P check.cmake
execute_process(COMMAND ${CLANG_FORMAT} --version OUTPUT_VARIABLE version)
if(NOT version MATCHES "version 14\\.")
  message("skipped: the house style is set with clang-format 14; found ${version}")
  return()
endif()
set(files "")
foreach(folder model formats contrib standin tests bench fuzz)
  file(GLOB_RECURSE found ${SOURCE}/${folder}/*.cpp ${SOURCE}/${folder}/*.h)
  list(APPEND files ${found})
endforeach()
execute_process(COMMAND ${CLANG_FORMAT} --style=file --dry-run --Werror ${files}
                WORKING_DIRECTORY ${SOURCE} RESULT_VARIABLE rc ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "not in the house style (clang-format -i fixes it):\n${out}")
endif()
