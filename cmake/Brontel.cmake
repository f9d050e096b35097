# Shared build helpers.

function(brontel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
endfunction()

# brontel_layer_headers(target layer) makes the headers of src/<layer> visible to target and
# to everything that links it, as "<layer>/File.h". Each layer's folder in the build tree holds
# one link, to its own sources, so a library sees its own headers and, through its link list,
# those of the layers below it; a header of a layer above it is not found.
function(brontel_layer_headers target layer)
  set(_dir ${CMAKE_BINARY_DIR}/layer-include/${layer})
  file(MAKE_DIRECTORY ${_dir})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${layer} ${_dir}/${layer} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${_dir})
endfunction()

# brontel_layer(name DEPS lib...) builds src/<name>/*.cpp into brontel_<name>.
function(brontel_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(NOT _src)
    set(_stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${_stub} "namespace brontel_${name}_empty {}\n")
    set(_src ${_stub})
  endif()
  add_library(brontel_${name} STATIC ${_src})
  brontel_layer_headers(brontel_${name} ${name})
  target_link_libraries(brontel_${name} PUBLIC ${ARG_DEPS})
  brontel_warnings(brontel_${name})
endfunction()

# brontel_tests(name DEPS lib...) builds tests/<name>/*.cpp into one GoogleTest binary.
function(brontel_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT _src)
    return()
  endif()
  add_executable(test_${name} ${_src})
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} brontel_testsupport GTest::gtest Qt6::Test)
  brontel_warnings(test_${name})
  gtest_discover_tests(test_${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()
