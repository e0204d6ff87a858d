# Cross-builds for 64-bit Windows with Debian's MinGW-w64 compilers (the
# POSIX-thread flavour, for std::thread) and runs the programs under Wine.
#   cmake -S . -B build-mingw -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DICTCONV_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DICTCONV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DICTCONV_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${DICTCONV_MINGW_TRIPLE}-windres)

# Libraries and headers come from the target's tree only; programs run on the host.
set(CMAKE_FIND_ROOT_PATH /usr/${DICTCONV_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Link libstdc++, libgcc and winpthread into every program, so that each .exe
# runs on its own: no MinGW DLLs to ship beside it or to find under Wine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# Run the cross-built programs (tests, test discovery) under Wine, quiet and
# with a prefix of the build's own unless WINEPREFIX says otherwise. Console
# programs need no X display. A cache entry set on the command line wins.
find_program(DICTCONV_WINE NAMES wine wine64 DOC "Wine, to run the cross-built programs")
if(DICTCONV_WINE AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  if(DEFINED ENV{WINEPREFIX})
    set(DICTCONV_WINEPREFIX "$ENV{WINEPREFIX}")
  else()
    set(DICTCONV_WINEPREFIX "${CMAKE_BINARY_DIR}/wine-prefix")
  endif()
  # mscoree and mshtml off: a fresh prefix would otherwise ask to install
  # Mono and Gecko, which console programs never use.
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${CMAKE_COMMAND} -E env WINEDEBUG=-all WINEPREFIX=${DICTCONV_WINEPREFIX}
      WINEDLLOVERRIDES=mscoree,mshtml= ${DICTCONV_WINE})
endif()
