# The replay test kit: a CTest test that replays a recording of a game (WINBRIV_RECORD made it) on the
# headless display and compares chosen frames with pictures kept beside the game's sources.
#
#   winbriv_add_replay_test(NAME name GAME target-or-program RECORDING file.rec
#                           FRAMES n... EXPECTED dir [ARGS arg...] [WORKING_DIRECTORY dir])
#
# The test runs GAME with ARGS (in WORKING_DIRECTORY, by default a fresh folder of the build) with
# WINBRIV_REPLAY=RECORDING, WINBRIV_REPLAY_STRICT=1 and WINBRIV_REPLAY_END=exit, so that the game gets
# the recorded keys, fails with status 3 if it polls at other frames than recorded, and ends once the
# recording is used up. The game must show its frames on the headless display (the stand-in's
# standin_headless_window()), which writes each frame n asked for as frame-n.png (frame 0 is the one the
# display mode set shows, frame n the one its n-th flip after it shows). They are compared, in the
# order given, with EXPECTED/frame-n.png (any PNG of the same colours): at the first that differs the
# test fails naming the frame and its first differing pixel, and leaves the replay's picture beside the
# kept one as frame-n.actual.png. Relative paths are taken from the calling CMakeLists.txt's folder.
#
# To keep pictures, run the test once with WINBRIV_KEEP_PICTURES=1 in the environment: the frames are
# written into EXPECTED in place of being compared.
set(WINBRIV_REPLAY_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/WinbrivReplayCheck.cmake)

function(winbriv_add_replay_test)
  cmake_parse_arguments(ARG "" "NAME;GAME;RECORDING;EXPECTED;WORKING_DIRECTORY" "FRAMES;ARGS" ${ARGN})
  foreach(required NAME GAME RECORDING FRAMES EXPECTED)
    if(NOT ARG_${required})
      message(FATAL_ERROR "winbriv_add_replay_test: ${required} is missing")
    endif()
  endforeach()
  if(TARGET ${ARG_GAME})
    set(game "$<TARGET_FILE:${ARG_GAME}>")
  else()
    set(game "${ARG_GAME}")
  endif()
  get_filename_component(recording "${ARG_RECORDING}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(expected "${ARG_EXPECTED}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}-replay)
  if(ARG_WORKING_DIRECTORY)
    get_filename_component(run_dir "${ARG_WORKING_DIRECTORY}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  else()
    set(run_dir ${work}/run)
  endif()
  # The test's settings go in a file of their own, so that arguments keep their spaces and semicolons.
  set(config "set(NAME [==[${ARG_NAME}]==])\nset(GAME [==[${game}]==])\nset(ARGS)\n")
  foreach(arg IN LISTS ARG_ARGS)
    string(APPEND config "list(APPEND ARGS [==[${arg}]==])\n")
  endforeach()
  string(APPEND config "set(RECORDING [==[${recording}]==])\nset(EXPECTED [==[${expected}]==])\n"
                       "set(FRAMES ${ARG_FRAMES})\nset(WORK [==[${work}]==])\nset(RUN_DIR [==[${run_dir}]==])\n"
                       "set(COMPARE [==[$<TARGET_FILE:winbriv::compare_frames>]==])\n")
  file(GENERATE OUTPUT ${work}/settings-$<CONFIG>.cmake CONTENT "${config}")
  add_test(NAME ${ARG_NAME}
           COMMAND ${CMAKE_COMMAND} -DSETTINGS=${work}/settings-$<CONFIG>.cmake -P ${WINBRIV_REPLAY_CHECK_SCRIPT})
  set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT 300)
endfunction()
