# Cross build of Winbriv.dll for 64-bit Windows with Debian's mingw-w64; tests run under 64-bit Wine.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(WINBRIV_MINGW_PREFIX x86_64-w64-mingw32)
set(WINBRIV_MINGW_PACKAGE g++-mingw-w64-x86-64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
