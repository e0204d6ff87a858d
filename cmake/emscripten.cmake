# Builds the library for WebAssembly with Emscripten (Debian's emscripten
# package) and, over it, the module of the JavaScript package (web/):
#   cmake -S . -B build-web/wasm -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake
# Nothing but the library and the module (see CMakeLists.txt): no window, no
# programs, no tests, no Python. One thread; C++ exceptions are WebAssembly's own.
find_program(DICTCONV_EMCC emcc PATHS /usr/lib/emscripten /usr/share/emscripten DOC "Emscripten's compiler")
if(NOT DICTCONV_EMCC)
  message(FATAL_ERROR "emcc not found (apt-get install emscripten)")
endif()
get_filename_component(_dictconv_emcc "${DICTCONV_EMCC}" REALPATH)
get_filename_component(_dictconv_emscripten_root "${_dictconv_emcc}" DIRECTORY)
include(${_dictconv_emscripten_root}/cmake/Modules/Platform/Emscripten.cmake)

set(DICTCONV_SHARED_LIBRARY OFF CACHE BOOL "Build the dictconv library as a shared library")

# Zero-cost exceptions in every object, the system libraries' included
# (Emscripten's default catches none, and its JavaScript exceptions cost a
# call through JavaScript for each call that may throw); SIMD, bulk memory
# and saturating conversions, a tenth faster on polish, which every browser
# since 2023 runs. No link-time optimisation: with it, Emscripten 3.1.6
# frees a wrong pointer while a C++ exception unwinds.
set(CMAKE_CXX_FLAGS_INIT "-fwasm-exceptions -msimd128 -mbulk-memory -mnontrapping-fptoint")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${CMAKE_CXX_FLAGS_INIT}")
