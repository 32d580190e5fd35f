# Builds rovarank for WebAssembly with WASI: the module of the web page, and
# the test suite run under Node's WASI.  clang 14 with Debian's wasi-libc,
# libc++ and compiler runtime for wasm32 (wasi-libc, libc++-14-dev-wasm32,
# libc++abi-14-dev-wasm32, libclang-rt-14-dev-wasm32, lld-14).
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_VERSION 1)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
# CMake knows no WASI platform of its own; cmake/Platform/WASI.cmake is it.
list(APPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})

set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)

set(CMAKE_FIND_ROOT_PATH /usr/lib/wasm32-wasi /usr/include/wasm32-wasi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# WASI has neither threads nor exceptions here; libc++ is built without both.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,--stack-first")

find_program(NODE_PROGRAM node)
if(NODE_PROGRAM)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${NODE_PROGRAM} --no-warnings
      ${CMAKE_CURRENT_LIST_DIR}/../web/test/run-wasi.mjs)
endif()
