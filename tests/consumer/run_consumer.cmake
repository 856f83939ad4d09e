# Installs the build into a prefix of its own and moves it (the package must not depend on where it
# was installed), builds the consumer project against it with find_package and a program with
# pkg-config's flags alone, and runs both with an empty environment. The prefix is removed afterwards.
# BUILD: the build tree; SOURCE: this folder; WORK: a scratch folder; CC: the C compiler; LIBDIR: the
# libraries' folder in the prefix.
set(prefix ${WORK}/moved-prefix)

macro(step message)
  execute_process(${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    file(REMOVE_RECURSE ${WORK})
    message(FATAL_ERROR "${message}")
  endif()
endmacro()

file(REMOVE_RECURSE ${WORK})
step("install failed" COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix OUTPUT_QUIET)
file(RENAME ${WORK}/prefix ${prefix})

step("the consumer does not configure against the installed package"
     COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/build -DCMAKE_PREFIX_PATH=${prefix} OUTPUT_QUIET)
step("the consumer or the headers do not build against the installed package"
     COMMAND ${CMAKE_COMMAND} --build ${WORK}/build)

step("pkg-config does not know the installed package"
     COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/${LIBDIR}/pkgconfig
             pkg-config --cflags --libs winbriv
     OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
separate_arguments(flags UNIX_COMMAND "${flags}")
step("the consumer does not build with pkg-config's flags (${flags})"
     COMMAND ${CC} ${SOURCE}/consumer.c -o ${WORK}/consumer_pkgconfig ${flags})

foreach(program ${WORK}/build/consumer ${WORK}/consumer_pkgconfig)
  step("${program} does not run with an empty environment"
       COMMAND env -i ${program} ${WORK}/consumer.pak)
endforeach()
file(REMOVE_RECURSE ${WORK})
