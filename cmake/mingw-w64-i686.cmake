# Cross-compiles 32-bit Windows programs with mingw-w64: the product.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZARN_MINGW_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)

# Tests run under Wine through a wrapper that points it at the build's own prefix.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
