# The plug-in module exports Maya's three entry points and nothing else, and its
# MApiVersion holds the six digits of the API it was built for and a terminating zero.
#   cmake -DMODULE=<sprinx4Maya.so> -P exports.cmake
execute_process(COMMAND nm -D --defined-only ${MODULE} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc)
  message(FATAL_ERROR "nm failed on ${MODULE}: ${err}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${out}")
set(names "")
foreach(line ${lines})
  string(REGEX REPLACE "^.* " "" name "${line}")
  list(APPEND names ${name})
endforeach()
list(SORT names)
set(expected MApiVersion _Z16initializePlugin7MObject _Z18uninitializePlugin7MObject)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "${MODULE} exports:\n${out}\nexpected exactly: ${expected}")
endif()

string(REGEX MATCH "([0-9a-f]+) D MApiVersion" line "${out}")
set(address ${CMAKE_MATCH_1})
math(EXPR end "0x${address} + 7" OUTPUT_FORMAT HEXADECIMAL)
execute_process(COMMAND objdump -s -j .data --start-address=0x${address} --stop-address=${end} ${MODULE}
                OUTPUT_VARIABLE dump)
if(NOT dump MATCHES " 32303133 303000 ")
  message(FATAL_ERROR "MApiVersion is not \"201300\":\n${dump}")
endif()
