# Compiles every plug-in source as a devkit build does: against the maya/ headers alone (no
# test host on the include path), with the devkit's definitions and MNoVersionString left
# undefined, so that each source sees what Maya's headers declare and nothing more. Then
# checks that exactly one object defines MApiVersion, as MFnPlugin.h defines it in every
# source that includes it.
#   cmake -DCXX=<compiler> -DSOURCE=<repository> -DWORK=<scratch dir> -P check.cmake
file(GLOB sources ${SOURCE}/contrib/sprinx4Maya/*.cpp)
if(NOT sources)
  message(FATAL_ERROR "no plug-in sources under ${SOURCE}/contrib/sprinx4Maya")
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(failed "")
set(definers "")
foreach(src ${sources})
  get_filename_component(name ${src} NAME_WE)
  execute_process(
    COMMAND ${CXX} -std=c++17 -c -o ${WORK}/${name}.o -DLINUX -D_BOOL -DREQUIRE_IOSTREAM -UMNoVersionString
            -I${SOURCE}/standin/include -I${SOURCE}/model -I${SOURCE}/formats -I${SOURCE}/contrib/sprinx4Maya ${src}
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
message(STATUS "every plug-in source compiles against the maya/ headers alone; MApiVersion from ${definers}")
