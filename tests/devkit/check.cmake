# Compiles every plug-in source as a devkit build does: against the maya/ headers alone (no
# test host on the include path), with the devkit's definitions and MNoVersionString left
# undefined, so that each source sees what Maya's headers declare and nothing more. Then
# checks that exactly one object defines MApiVersion, as MFnPlugin.h defines it in every
# source that includes it. Last, each snippet in refused/ uses something Maya's devkit
# lacks and must not compile (accepted.cpp, the forms Maya has, must), so the headers
# cannot drift back to declaring more than Maya does.
#   cmake -DCXX=<compiler> -DSOURCE=<repository> -DWORK=<scratch dir> -P check.cmake
file(GLOB sources ${SOURCE}/contrib/sprinx4Maya/*.cpp)
if(NOT sources)
  message(FATAL_ERROR "no plug-in sources under ${SOURCE}/contrib/sprinx4Maya")
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(devkit_flags -std=c++17 -DLINUX -D_BOOL -DREQUIRE_IOSTREAM -UMNoVersionString -I${SOURCE}/standin/include)
set(failed "")
set(definers "")
foreach(src ${sources})
  get_filename_component(name ${src} NAME_WE)
  execute_process(
    COMMAND ${CXX} ${devkit_flags} -c -o ${WORK}/${name}.o -I${SOURCE}/model -I${SOURCE}/formats
            -I${SOURCE}/contrib/sprinx4Maya ${src}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message("${name}.cpp does not compile against the maya/ headers alone:\n${out}")
    list(APPEND failed ${name})
    continue()
  endif()
  execute_process(COMMAND nm --defined-only ${WORK}/${name}.o OUTPUT_VARIABLE symbols)
  if(symbols MATCHES "[ \t][DdRr] MApiVersion\n")
    list(APPEND definers ${name})
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "devkit-shape compile failed: ${failed}")
endif()
list(LENGTH definers n)
if(NOT n EQUAL 1)
  message(FATAL_ERROR "MApiVersion must be defined by exactly one plug-in source; defined by: ${definers}")
endif()

file(GLOB snippets ${CMAKE_CURRENT_LIST_DIR}/refused/*.cpp)
foreach(snippet ${snippets})
  get_filename_component(name ${snippet} NAME_WE)
  execute_process(COMMAND ${CXX} ${devkit_flags} -fsyntax-only ${snippet}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(name STREQUAL "accepted")
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "refused/accepted.cpp, written in forms Maya has, does not compile:\n${out}")
    endif()
  elseif(rc EQUAL 0)
    list(APPEND failed ${name})
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "the maya/ headers accept what Maya's devkit does not: ${failed}")
endif()
message(STATUS "every plug-in source compiles against the maya/ headers alone; MApiVersion from ${definers}")
