# Configures the project as a plain configure on a machine without scdoc, and one without
# libimagequant (each found path emptied), and checks that the summary names what is left out and why.
# SOURCE: the project; WORK: a scratch folder; GENERATOR: CMake's generator.
function(check_configure name expect_built expect_left_out)
  file(REMOVE_RECURSE ${WORK}/${name})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/${name} -G ${GENERATOR}
                          -DWINBRIV_BUILD_EXAMPLES=OFF ${ARGN}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  file(REMOVE_RECURSE ${WORK}/${name})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: the configure failed:\n${out}\n${err}")
  endif()
  string(FIND "${out}" "and leaves out:" split)
  if(split LESS 0)
    message(FATAL_ERROR "${name}: no summary of what is left out:\n${out}")
  endif()
  string(SUBSTRING "${out}" 0 ${split} built)
  string(SUBSTRING "${out}" ${split} -1 left_out)
  foreach(line IN LISTS expect_built)
    string(FIND "${built}" "${line}" at)
    if(at LESS 0)
      message(FATAL_ERROR "${name}: the summary does not say it builds '${line}':\n${out}")
    endif()
  endforeach()
  foreach(line IN LISTS expect_left_out)
    string(FIND "${left_out}" "${line}" at)
    if(at LESS 0)
      message(FATAL_ERROR "${name}: the summary does not say '${line}':\n${out}")
    endif()
  endforeach()
endfunction()

check_configure(no-scdoc "the winbriv command"
                "the command's manual pages: scdoc not found (Debian: scdoc);the tests: -DWINBRIV_BUILD_TESTS=ON"
                -DWINBRIV_SCDOC=)
check_configure(no-imagequant "libwinbriv.so"
                "the winbriv command: libimagequant not found (Debian: libimagequant-dev);the command's manual pages"
                -DWINBRIV_IMAGEQUANT_LIBRARY=)
