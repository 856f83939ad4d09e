# Installs the build into a prefix of its own and moves it (the package must not depend on where it
# was installed), then builds against it as users would: the consumer project with find_package, and
# with pkg-config's flags alone a program of the C controls and a game in an SDL window. The programs
# run with an empty environment (the window game with only DISPLAY, on an X server of its own). The
# prefix is removed afterwards.
# BUILD: the build tree, or PREFIX: a prefix installed already (an unpacked release); SOURCE: this
# folder; WORK: a scratch folder; CC: the C compiler; LIBDIR: the libraries' folder in the prefix.
if(DEFINED PREFIX)
  set(prefix ${PREFIX})
else()
  set(prefix ${WORK}/moved-prefix)
endif()

macro(step message)
  execute_process(${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    file(REMOVE_RECURSE ${WORK})
    message(FATAL_ERROR "${message}")
  endif()
endmacro()

file(REMOVE_RECURSE ${WORK})
if(NOT DEFINED PREFIX)
  step("install failed" COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix OUTPUT_QUIET)
  file(RENAME ${WORK}/prefix ${prefix})
endif()

step("the consumer does not configure against the installed package"
     COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK}/build -DCMAKE_PREFIX_PATH=${prefix}
             -DREPLAY_DIR=${WORK}/replay OUTPUT_QUIET)
step("the consumer or the headers do not build against the installed package"
     COMMAND ${CMAKE_COMMAND} --build ${WORK}/build)

# The version check: the release itself is found, the minor release before it is not (before 1.0 a
# minor release may break the interface), nor the next major one, as the installed package says.
file(READ ${prefix}/${LIBDIR}/cmake/winbriv/winbrivConfigVersion.cmake version_text)
string(REGEX MATCH "set\\(PACKAGE_VERSION \"([0-9]+)\\.([0-9]+)\\.([0-9]+)\"\\)" found "${version_text}")
set(major ${CMAKE_MATCH_1})
set(minor ${CMAKE_MATCH_2})
math(EXPR next_major "${major} + 1")
set(wanted_versions "${major}.${minor}:found" "${next_major}.0:refused")
if(minor GREATER 0)
  math(EXPR previous_minor "${minor} - 1")
  list(APPEND wanted_versions "${major}.${previous_minor}:refused")
endif()
foreach(wanted IN LISTS wanted_versions)
  string(REPLACE ":" ";" wanted "${wanted}")
  list(GET wanted 0 version)
  list(GET wanted 1 expected)
  file(WRITE ${WORK}/version-${version}/CMakeLists.txt
       "cmake_minimum_required(VERSION 3.25)\nproject(version_check LANGUAGES NONE)\n"
       "find_package(winbriv ${version} REQUIRED)\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK}/version-${version} -B ${WORK}/version-${version}/build
                          -DCMAKE_PREFIX_PATH=${prefix} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if((expected STREQUAL "found") AND NOT (rc EQUAL 0) OR (expected STREQUAL "refused") AND (rc EQUAL 0))
    file(REMOVE_RECURSE ${WORK})
    message(FATAL_ERROR "find_package(winbriv ${version}) should have ${expected} the installed ${major}.${minor}")
  endif()
endforeach()

# pkg-config: the package's flags alone, and SDL2's for the window game.
step("pkg-config does not know the installed package"
     COMMAND ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/${LIBDIR}/pkgconfig
             pkg-config --cflags --libs winbriv
     OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
separate_arguments(flags UNIX_COMMAND "${flags}")
step("the controls program does not build with pkg-config's flags (${flags})"
     COMMAND ${CC} -Wall -Wextra -Werror ${SOURCE}/consumer_controls.c -o ${WORK}/consumer_controls ${flags})
step("pkg-config does not know SDL2" COMMAND pkg-config --cflags --libs sdl2
     OUTPUT_VARIABLE sdl_flags OUTPUT_STRIP_TRAILING_WHITESPACE)
separate_arguments(sdl_flags UNIX_COMMAND "${sdl_flags}")
step("the window game does not build with pkg-config's flags"
     COMMAND ${CC} -std=c99 -Wall -Wextra -Werror ${SOURCE}/window_game.c -o ${WORK}/window_game ${flags} ${sdl_flags})

foreach(program ${WORK}/build/consumer ${WORK}/consumer_controls)
  step("${program} does not run with an empty environment" COMMAND env -i ${program} ${WORK}/consumer.pak)
endforeach()
step("the window game did not run to its end" COMMAND ${SOURCE}/run_window_game.sh ${WORK}/window_game ${WORK}/window)

# The replay kit: the game recorded while it presses its own keys, two frames kept, and the test
# passes; a kept picture changed, and it fails naming that frame, with the replay's picture beside it.
get_filename_component(cmake_bin ${CMAKE_COMMAND} DIRECTORY)
set(ctest ${cmake_bin}/ctest --test-dir ${WORK}/build -R game_replay --output-on-failure)
file(MAKE_DIRECTORY ${WORK}/replay)
step("the game did not record" COMMAND env -i WINBRIV_RECORD=${WORK}/replay/game.rec ${WORK}/build/replay_game --script)
step("the replay test kept no pictures" COMMAND env WINBRIV_KEEP_PICTURES=1 ${ctest} OUTPUT_QUIET)
step("the replay test fails on a good replay" COMMAND ${ctest} OUTPUT_VARIABLE passing)
file(COPY_FILE ${WORK}/replay/kept/frame-30.png ${WORK}/replay/kept/frame-80.png)
execute_process(COMMAND ${ctest} OUTPUT_VARIABLE failing RESULT_VARIABLE rc)
if(rc EQUAL 0 OR NOT failing MATCHES "frame 80 differs from [^\n]*frame-80.png" OR
   NOT EXISTS ${WORK}/replay/kept/frame-80.actual.png)
  message(FATAL_ERROR "a changed kept picture did not fail the replay test, naming frame 80:\n${failing}")
endif()
file(REMOVE_RECURSE ${WORK})
