# Cross build of Winbriv.dll for 32-bit Windows with Debian's mingw-w64; tests run under Wine.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(WINBRIV_MINGW_PREFIX i686-w64-mingw32)
set(WINBRIV_MINGW_PACKAGE g++-mingw-w64-i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
