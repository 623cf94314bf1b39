# libxml2 compiled from its source directory (one that has libxml2's own CMakeLists.txt, as the
# 2.9 releases do) into a static library, for a build that cannot use the system's libxml2. It
# provides the target LibXml2::LibXml2, the name that find_package(LibXml2) gives, so that its
# consumers read the same either way.
#
# Only what XML Schema validation of a document in memory needs is built: the tree and the parser
# with their usual front ends, the schemas (with the regular expressions, automata and patterns
# they use) and thread-local state. Nothing reads a compressed file, converts an encoding
# through iconv or ICU (UTF-8, UTF-16 and the ISO-8859 family remain), opens a network address,
# consults a catalog or loads a module.

function(ledgerix_add_libxml2 source_dir)
  if(NOT EXISTS ${source_dir}/CMakeLists.txt)
    message(FATAL_ERROR "libxml2: ${source_dir} holds no CMakeLists.txt")
  endif()

  # Plain variables in this function's scope override libxml2's option()s (policy CMP0077, which
  # its cmake_minimum_required turns on) and stay out of the caller's scope.
  set(BUILD_SHARED_LIBS OFF)
  foreach(feature SCHEMAS REGEXPS PATTERN TREE OUTPUT PUSH SAX1 READER VALID ISO8859X THREADS)
    set(LIBXML2_WITH_${feature} ON)
  endforeach()
  foreach(feature ICONV ICU ZLIB LZMA PYTHON HTTP FTP CATALOG DOCB LEGACY MODULES C14N DEBUG
      HTML SCHEMATRON XINCLUDE XPATH XPTR WRITER MEM_DEBUG RUN_DEBUG THREAD_ALLOC PROGRAMS TESTS)
    set(LIBXML2_WITH_${feature} OFF)
  endforeach()
  # libxml2's build ends with include(CPack); it would set up packaging for the converter's
  # build directory.
  set(CPACK_OUTPUT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/libxml2/CPackConfig.cmake)
  set(CPACK_SOURCE_OUTPUT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/libxml2/CPackSourceConfig.cmake)

  add_subdirectory(${source_dir} ${CMAKE_CURRENT_BINARY_DIR}/libxml2 EXCLUDE_FROM_ALL SYSTEM)

  # LIBXML_STATIC for the library itself too: without it its functions are marked for export
  # from the executable, and on Windows the per-thread state is left to a DllMain that a static
  # library never gets called (the static form frees it when its thread ends).
  target_compile_definitions(LibXml2 PUBLIC LIBXML_STATIC)
  # Warnings of a third party's code are not ours to fix; -w keeps -Werror from failing on them.
  target_compile_options(LibXml2 PRIVATE -w)
endfunction()
