# Cross-compiles 64-bit Windows programs with mingw-w64. Used to check that the Windows code
# builds for 64 bits too; nothing built with it is run.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZARN_MINGW_PREFIX x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
