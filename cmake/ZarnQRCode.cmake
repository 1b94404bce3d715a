# zarn_qrcodegen: the QR Code generator library (MIT licence), header qrcodegen.hpp.
# Natively Debian's libqrcodegencpp-dev. The Windows builds compile the same library's C++ source,
# unpacked from Debian's source package into the build tree by scripts/qrcodegen-source.sh.
if(WIN32)
  set(ZARN_QRCODEGEN_DIR ${CMAKE_BINARY_DIR}/third-party)
  file(GLOB qrcodegen_source ${ZARN_QRCODEGEN_DIR}/*/cpp/qrcodegen.cpp)
  if(NOT qrcodegen_source)
    execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/qrcodegen-source.sh ${ZARN_QRCODEGEN_DIR}
      RESULT_VARIABLE fetched)
    file(GLOB qrcodegen_source ${ZARN_QRCODEGEN_DIR}/*/cpp/qrcodegen.cpp)
  endif()
  if(NOT qrcodegen_source)
    message(FATAL_ERROR "The source of qr-code-generator is not in ${ZARN_QRCODEGEN_DIR}")
  endif()
  list(GET qrcodegen_source 0 qrcodegen_source)
  get_filename_component(qrcodegen_dir ${qrcodegen_source} DIRECTORY)
  add_library(zarn_qrcodegen STATIC ${qrcodegen_source})
  # Not our code: built as it comes, without our warnings as errors.
  target_include_directories(zarn_qrcodegen SYSTEM PUBLIC ${qrcodegen_dir})
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(QRCODEGEN REQUIRED IMPORTED_TARGET qrcodegencpp)
  add_library(zarn_qrcodegen INTERFACE)
  target_link_libraries(zarn_qrcodegen INTERFACE PkgConfig::QRCODEGEN)
endif()
