# talmo_add_library(<name> [DEPS <targets>...])
# Builds every .cpp of the calling folder into the static library <name>; the
# folder's parent is on the include path so headers are named "folder/File.h".
function(talmo_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources} ${headers})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# In a cross build the tests run under an emulator (the toolchain file's
# CMAKE_CROSSCOMPILING_EMULATOR). They are told so through TALMO_TEST_EMULATOR,
# which names it: what the emulator cannot do is skipped with the reason, and
# a check that reads the binaries reads them as files, not through the loader.
set(TALMO_TEST_ENVIRONMENT "")
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " talmo_emulator)
  set(TALMO_TEST_ENVIRONMENT "TALMO_TEST_EMULATOR=${talmo_emulator}")
endif()

# talmo_add_test(<name> SOURCES <files>... DEPS <targets>... [LABELS <labels>...])
# A GoogleTest executable registered with ctest; Qt runs offscreen in tests.
function(talmo_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest)
  add_test(NAME ${name} COMMAND ${name})
  set(environment QT_QPA_PLATFORM=offscreen ${TALMO_TEST_ENVIRONMENT})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${environment}"
    LABELS "unit;${ARG_LABELS}"
    TIMEOUT 300)
endfunction()
