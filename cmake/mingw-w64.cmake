# The part of the Windows cross builds that both architectures share: the mingw-w64 compilers of
# WINBRIV_MINGW_PREFIX (set by mingw-w64-i686.cmake or mingw-w64-x86_64.cmake), its libraries and
# headers, and Wine to run the tests.
set(CMAKE_SYSTEM_NAME Windows)

# The POSIX thread model's compilers: GoogleTest needs std::mutex, which the win32 model lacks. Its
# thread library is linked statically like the other compiler runtimes, so no extra DLL ships.
foreach(tool gcc-posix g++-posix windres)
  string(MAKE_C_IDENTIFIER "${tool}" var)
  find_program(WINBRIV_MINGW_${var} ${WINBRIV_MINGW_PREFIX}-${tool})
  if(NOT WINBRIV_MINGW_${var})
    message(FATAL_ERROR "${WINBRIV_MINGW_PREFIX}-${tool} not found: install ${WINBRIV_MINGW_PACKAGE}")
  endif()
endforeach()

set(CMAKE_C_COMPILER ${WINBRIV_MINGW_gcc_posix})
set(CMAKE_CXX_COMPILER ${WINBRIV_MINGW_g___posix})
set(CMAKE_RC_COMPILER ${WINBRIV_MINGW_windres})
set(CMAKE_FIND_ROOT_PATH /usr/${WINBRIV_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-exec)
