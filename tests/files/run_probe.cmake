# Runs the file probe in a folder of its own, through the build's emulator (Wine, Node) if it has one,
# and compares its transcript with the expected one. A line "wine| ..." is Wine's answer for the line
# before it, which it replaces under Wine; a line starting with "#" says why.
#   cmake -DPROBE=program -DEMULATOR=command -DEXPECTED=transcript -DWORK=folder -DWINE=ON|OFF -P run_probe.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${EMULATOR} ${PROBE} WORKING_DIRECTORY ${WORK} OUTPUT_VARIABLE actual
                ERROR_VARIABLE errors RESULT_VARIABLE result)
file(REMOVE_RECURSE ${WORK})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The probe failed (${result}):\n${actual}${errors}")
endif()
string(REPLACE "\r" "" actual "${actual}")

file(STRINGS ${EXPECTED} lines)
set(expected "")
set(previous "")
foreach(line IN LISTS lines)
  if(line MATCHES "^#")
    continue()
  elseif(line MATCHES "^wine\\| (.*)$")
    if(WINE)
      set(previous "${CMAKE_MATCH_1}")
    endif()
  else()
    if(NOT previous STREQUAL "")
      string(APPEND expected "${previous}\n")
    endif()
    set(previous "${line}")
  endif()
endforeach()
string(APPEND expected "${previous}\n")

if(NOT actual STREQUAL expected)
  message("Expected:\n${expected}\nGot:\n${actual}")
  message(FATAL_ERROR "The probe's transcript differs from ${EXPECTED}.")
endif()
message("The probe's transcript is the expected one:\n${actual}")
