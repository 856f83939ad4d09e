# Web build with Debian's emscripten: the library and the stand-in compiled to WebAssembly, tests run
# under Node. Wraps the toolchain file that the emscripten package installs.
find_program(WINBRIV_EMCC emcc)
find_program(WINBRIV_NODE node)
if(NOT WINBRIV_EMCC OR NOT WINBRIV_NODE)
  message(FATAL_ERROR "emcc or node not found: install emscripten (tools/lib/packages.sh: WEB_PACKAGES)")
endif()
get_filename_component(WINBRIV_EMCC_REAL ${WINBRIV_EMCC} REALPATH)
get_filename_component(WINBRIV_EMSCRIPTEN_ROOT ${WINBRIV_EMCC_REAL} DIRECTORY)
if(NOT EXISTS ${WINBRIV_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
  set(WINBRIV_EMSCRIPTEN_ROOT /usr/share/emscripten)
endif()
include(${WINBRIV_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

# Debian's emcc runs its JavaScript optimizer with Node and finds the parser it needs (acorn) only in
# the system's Node modules.
set(WINBRIV_EMCC_ENV ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
foreach(lang C CXX)
  set(CMAKE_${lang}_COMPILER_LAUNCHER ${WINBRIV_EMCC_ENV})
  set(CMAKE_${lang}_LINKER_LAUNCHER ${WINBRIV_EMCC_ENV})
endforeach()

# Test programs run under Node. Its own fetch() cannot load a file path, which this emscripten's loader
# tries first when fetch exists; without it the loader reads the .wasm from disk.
set(CMAKE_CROSSCOMPILING_EMULATOR ${WINBRIV_NODE} --no-experimental-fetch)
