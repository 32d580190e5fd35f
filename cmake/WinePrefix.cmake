# Wine for a cross build: a prefix of the build's own (wine-prefix/ in the
# build folder), so no run meets a prefix that another program is using or
# that is still being made.  CMAKE_CROSSCOMPILING_EMULATOR becomes a wrapper,
# wine-run in the build folder, that readies the prefix once before its first
# use and then runs Wine there; the target wine_prefix readies it at build
# time, before any test or test discovery starts.
find_program(WINESERVER_PROGRAM wineserver REQUIRED)
set(ROVARANK_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.sh.in ${CMAKE_BINARY_DIR}/wine-run
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE @ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
add_custom_command(OUTPUT ${ROVARANK_WINE_PREFIX}/.rovarank-ready
  COMMAND ${CMAKE_BINARY_DIR}/wine-run --ready
  COMMENT "Readying the Wine prefix ${ROVARANK_WINE_PREFIX}")
add_custom_target(wine_prefix DEPENDS ${ROVARANK_WINE_PREFIX}/.rovarank-ready)
