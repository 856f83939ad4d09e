# Warnings and sanitizers as interface targets, linked by every target of the project.
add_library(winbriv_warnings INTERFACE)
target_compile_options(winbriv_warnings INTERFACE -Wall -Wextra $<$<BOOL:${WINBRIV_WERROR}>:-Werror>)

add_library(winbriv_sanitize INTERFACE)
if(WINBRIV_SANITIZE)
  target_compile_options(winbriv_sanitize INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                    -fno-sanitize-recover=undefined)
  target_link_options(winbriv_sanitize INTERFACE -fsanitize=address,undefined)
  # clang's C driver leaves out the C++ part of the sanitizer runtime, which the C++ library needs: C
  # programs linked with clang get it, and the C++ runtime it rests on, explicitly.
  target_link_options(winbriv_sanitize INTERFACE
                      $<$<AND:$<LINK_LANGUAGE:C>,$<C_COMPILER_ID:Clang>>:-fsanitize-link-c++-runtime -lstdc++>)
  # Internal invariants are checked in this build.
  target_compile_options(winbriv_sanitize INTERFACE -UNDEBUG)
endif()

# Coverage for the fuzzing engine in everything the fuzz targets run, the library included.
if(WINBRIV_FUZZ)
  target_compile_options(winbriv_sanitize INTERFACE -fsanitize=fuzzer-no-link)
  target_link_options(winbriv_sanitize INTERFACE -fsanitize=fuzzer-no-link)
endif()
