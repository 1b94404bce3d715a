# Helpers that give every target of ours the same language level, warnings and include paths.

function(zarn_target_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ZARN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(WIN32)
    # The library speaks the ANSI ("A") variants of the Win32 calls.
    target_compile_definitions(${target} PRIVATE WIN32_LEAN_AND_MEAN NOMINMAX
      _WIN32_WINNT=0x0601 WINVER=0x0601)
  endif()
endfunction()

# zarn_add_library(<name> <subsystem dir> SOURCES <portable...> OS_SOURCES <per-OS file names...>
#                  [DEPENDS <libs...>] [OS_LIBS <system libs...>])
# OS_SOURCES are file names looked up under <subsystem dir>/<win32|posix>/.
function(zarn_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;OS_SOURCES;DEPENDS;OS_LIBS" ${ARGN})
  set(os_files "")
  foreach(f IN LISTS ARG_OS_SOURCES)
    list(APPEND os_files ${ZARN_OS}/${f})
  endforeach()
  add_library(${name} STATIC ${ARG_SOURCES} ${os_files})
  zarn_target_options(${name})
  # Headers are included as "core/String.h". A subsystem's per-OS native types header,
  # <dir>/<win32|posix>/NativeTypes.h, is included as "<dir>/NativeTypes.h" through a
  # forwarding header that names the folder of this platform.
  list(GET ARG_UNPARSED_ARGUMENTS 0 subsystem)
  set(native ${CMAKE_CURRENT_SOURCE_DIR}/${ZARN_OS}/NativeTypes.h)
  if(EXISTS ${native})
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/zarn-os/${subsystem}/NativeTypes.h
      CONTENT "#pragma once\n#include \"${native}\"\n")
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/zarn-os)
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} ${ARG_OS_LIBS})
endfunction()
