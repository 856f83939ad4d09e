# Builds msvc_program.c with the Microsoft toolchain's conventions (clang for the MSVC target, lld-link)
# against an import library Winbriv.lib alone, checks that the names the program imports through it are
# the DLL's exports, all of them, and runs it under Wine beside the DLL. With PREFIX (an installed
# package) a CMake project builds it, and find_package must give it Winbriv.lib.
# CLANG, LLD_LINK, READOBJ, NM: the tools; ARCH: i686 or x86_64; INCLUDE: the folder of winbriv.h;
# LIB: Winbriv.lib; DLL: Winbriv.dll; SOURCE: this folder; WORK: a scratch folder; EMULATOR: the Wine
# wrapper.
macro(step message)
  execute_process(${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${message}")
  endif()
endmacro()

# Every function the import library names (its __imp_ symbols; the 32-bit ones carry the C prefix _).
step("llvm-nm cannot read ${LIB}" COMMAND ${NM} ${LIB} OUTPUT_VARIABLE symbols)
string(REGEX MATCHALL "__imp_[A-Za-z0-9_]+" names "${symbols}")
if(ARCH STREQUAL "i686")
  list(TRANSFORM names REPLACE "^__imp__" "")
else()
  list(TRANSFORM names REPLACE "^__imp_" "")
endif()
list(REMOVE_DUPLICATES names)
list(SORT names)
list(LENGTH names count)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(table "#include \"winbriv.h\"\nvoid (*const winbriv_every_import[])(void) = {\n")
foreach(name IN LISTS names)
  string(APPEND table "    (void (*)(void))${name},\n")
endforeach()
string(APPEND table "};\nconst int winbriv_import_count = ${count};\n")
file(WRITE ${WORK}/every_import.c "${table}")

set(cflags -ffreestanding -O2 -Wall -Wextra -Werror -std=c99)
if(DEFINED PREFIX)
  # No C runtime, no default libraries: the compiler checks build static libraries only.
  string(REPLACE ";" " " cflags "${cflags}")
  step("the CMake project of the Microsoft toolchain does not configure against ${PREFIX}"
       COMMAND ${CMAKE_COMMAND} -S ${SOURCE}/msvc_project -B ${WORK} -G Ninja -DCMAKE_BUILD_TYPE=Release
               -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_C_COMPILER=${CLANG} -DCMAKE_C_COMPILER_TARGET=${ARCH}-pc-windows-msvc
               -DCMAKE_TRY_COMPILE_TARGET_TYPE=STATIC_LIBRARY "-DCMAKE_C_FLAGS=${cflags}"
               "-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -Wl,/entry:start,/nodefaultlib" -DCMAKE_C_STANDARD_LIBRARIES=
               -DCMAKE_PREFIX_PATH=${PREFIX} -DEVERY_IMPORT=${WORK}/every_import.c OUTPUT_QUIET)
  step("the CMake project of the Microsoft toolchain does not build" COMMAND ${CMAKE_COMMAND} --build ${WORK}
       OUTPUT_QUIET)
  file(READ ${WORK}/build.ninja rules)
  if(NOT rules MATCHES "Winbriv\\.lib" OR rules MATCHES "libWinbriv\\.dll\\.a")
    message(FATAL_ERROR "find_package gave the Microsoft toolchain another import library than Winbriv.lib")
  endif()
else()
  foreach(source ${SOURCE}/msvc_program.c ${WORK}/every_import.c)
    get_filename_component(stem ${source} NAME_WE)
    step("clang does not compile ${source} for ${ARCH}-pc-windows-msvc"
         COMMAND ${CLANG} --target=${ARCH}-pc-windows-msvc ${cflags} -I${INCLUDE} -c ${source} -o ${WORK}/${stem}.obj)
  endforeach()
  step("lld-link does not link the program against ${LIB}"
       COMMAND ${LLD_LINK} /nologo /entry:start /subsystem:console /nodefaultlib /out:${WORK}/msvc_program.exe
               ${WORK}/msvc_program.obj ${WORK}/every_import.obj ${LIB})
endif()

# What the loader will look up: the program's imports from Winbriv.dll, beside the DLL's exports.
step("llvm-readobj cannot read the program" COMMAND ${READOBJ} --coff-imports ${WORK}/msvc_program.exe
     OUTPUT_VARIABLE imports_dump)
string(REGEX MATCHALL "Symbol: [A-Za-z0-9_]+" imported "${imports_dump}")
list(TRANSFORM imported REPLACE "^Symbol: " "")
list(SORT imported)
step("llvm-readobj cannot read ${DLL}" COMMAND ${READOBJ} --coff-exports ${DLL} OUTPUT_VARIABLE exports_dump)
string(REGEX MATCHALL "Name: [A-Za-z0-9_]+" exported "${exports_dump}")
list(TRANSFORM exported REPLACE "^Name: " "")
list(SORT exported)
if(NOT count EQUAL 68 OR NOT imported STREQUAL exported)
  message(FATAL_ERROR "Winbriv.lib names ${count} functions; the program imports\n  ${imported}\n"
                      "and the DLL exports\n  ${exported}")
endif()
message(STATUS "the program imports the DLL's ${count} exports through Winbriv.lib")

file(COPY ${DLL} DESTINATION ${WORK})
execute_process(COMMAND ${EMULATOR} msvc_program.exe WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc)
file(REMOVE_RECURSE ${WORK})
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the program linked by lld-link failed under Wine at step ${rc}")
endif()
