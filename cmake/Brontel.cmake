# Shared build helpers.

function(brontel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
endfunction()

# brontel_layer_headers(target layer) makes the headers of src/<layer> visible to target and
# to everything that links it, as "<layer>/File.h". Each layer's folder in the build tree holds
# one link, to its own sources, so a library sees its own headers and, through its link list,
# those of the layers below it; a header of a layer above it is not found. A room of the
# platform layer is a layer of its own: "platform/<room>" is seen as "platform/<room>/File.h"
# (layer-include/platform_<room>/platform/<room>).
function(brontel_layer_headers target layer)
  string(REPLACE "/" "_" _name ${layer})
  set(_dir ${CMAKE_BINARY_DIR}/layer-include/${_name})
  cmake_path(GET layer PARENT_PATH _parent)
  file(MAKE_DIRECTORY ${_dir}/${_parent})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${layer} ${_dir}/${layer} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${_dir})
endfunction()

# brontel_layer(name DEPS lib...) builds src/<name>/*.cpp into brontel_<name> (a room,
# "platform/<room>", into brontel_platform_<room>).
function(brontel_layer name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  string(REPLACE "/" "_" _lib ${name})
  set(_folder ${CMAKE_SOURCE_DIR}/src/${name})
  file(GLOB _src CONFIGURE_DEPENDS ${_folder}/*.cpp ${_folder}/*.h ${_folder}/*.qrc)
  if(NOT _src)
    set(_stub ${CMAKE_CURRENT_BINARY_DIR}/${_lib}_empty.cpp)
    file(WRITE ${_stub} "namespace brontel_${_lib}_empty {}\n")
    set(_src ${_stub})
  endif()
  add_library(brontel_${_lib} STATIC ${_src})
  brontel_layer_headers(brontel_${_lib} ${name})
  target_link_libraries(brontel_${_lib} PUBLIC ${ARG_DEPS})
  brontel_warnings(brontel_${_lib})
endfunction()

# brontel_tests(name DEPS lib...) builds tests/<name>/*.cpp, and those of its subfolders (the
# platform layer's rooms), into one GoogleTest binary.
function(brontel_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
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
