# tst_add_layer(NAME DIR DEPS... [EXCLUDE FILE...]): a static library from
# every .cpp in DIR (non-recursive) but the files EXCLUDE names (relative to
# DIR; a smaller library below takes them). A layer is declared once its
# sources exist.
function(tst_add_layer name dir)
  cmake_parse_arguments(PARSE_ARGV 2 layer "" "" "EXCLUDE")
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(file ${layer_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${file})
  endforeach()
  if(NOT sources)
    message(FATAL_ERROR "layer ${name}: no sources in ${dir}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${layer_UNPARSED_ARGUMENTS})
endfunction()

# tst_add_test_dir(NAME DIR DEPS...): one GoogleTest binary from every .cpp in DIR.
function(tst_add_test_dir name dir)
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "test binary ${name}: no sources in ${dir}")
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  # Tests that read files of the tree find it here, and the built sample library.
  target_compile_definitions(${name} PRIVATE TST_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                             TST_SAMPLE_LIBRARY="${TST_SAMPLE_LIBRARY}")
  add_dependencies(${name} sample_library)
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Labelled with the binary's name, so a run can pick whole binaries
  # (scripts/test-thread-sanitize).
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${name} ENVIRONMENT "TST_BIN_DIR=${CMAKE_BINARY_DIR}/bin")
endfunction()
