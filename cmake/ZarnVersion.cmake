# The program's version data has one source: the project's VERSION. From it CMake writes
# ZarnVersion.h, which the Windows version resource (ZarnVersionInfo.rc) and the headless
# program's --version output both read, so the two can never disagree.
set(ZARN_COMPANY_NAME "Tolvirra")
set(ZARN_LEGAL_COPYRIGHT "Copyright (C) 2026 Tolvirra")

configure_file(${CMAKE_CURRENT_LIST_DIR}/version/ZarnVersion.h.in
  ${PROJECT_BINARY_DIR}/generated/ZarnVersion.h @ONLY)

add_library(zarn_version INTERFACE)
target_include_directories(zarn_version INTERFACE ${PROJECT_BINARY_DIR}/generated
  ${CMAKE_CURRENT_LIST_DIR}/version)

# Version resources are compiled with windres; the language has to be enabled at the top level.
if(WIN32)
  enable_language(RC)
endif()
