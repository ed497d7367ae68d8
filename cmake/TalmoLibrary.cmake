# talmo_add_library(<name> [DEPS <targets>...] [PRIVATE_DEPS <targets>...] [EXCLUDE <files>...])
# Builds every .cpp of the calling folder (but the EXCLUDE ones) into the static library <name>.
# Its headers are named "folder/File.h", and only its own folder is on its
# include path (through a view that holds just that folder), so a unit that
# includes a header of a library it does not link fails to build: the
# dependencies the CMake files name are the ones the code has.
function(talmo_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(file ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  add_library(${name} STATIC ${sources} ${headers})
  talmo_expose_folder(${name})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# talmo_uses_moc(<target>): the target declares Qt objects (Q_OBJECT) of its own.
function(talmo_uses_moc target)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
endfunction()

# talmo_expose_folder(<target>): the calling folder's headers, and no others,
# on the include path of <target> and of what links it.
function(talmo_expose_folder target)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(view ${CMAKE_BINARY_DIR}/include/${folder})
  if(NOT EXISTS ${view}/${folder})
    file(MAKE_DIRECTORY ${view})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${view}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${view})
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
  set(environment QT_QPA_PLATFORM=offscreen TALMO_MODULE_DIR=${CMAKE_BINARY_DIR} ${TALMO_TEST_ENVIRONMENT})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${environment}"
    LABELS "unit;${ARG_LABELS}"
    TIMEOUT 300)
endfunction()
