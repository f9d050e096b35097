# Preprocesses one include of a header of every layer with the include folders and
# definitions of one library: the headers of the layers it may use must be found, those of
# every other layer must not be. Run by ctest (tests/CMakeLists.txt) as
#   cmake -DCOMPILER=<c++> -DFLAGS=<file> -DPROBES=<layer=header,...> -DALLOWED=<layer,...>
#         -DWORK=<folder> -P CheckLayerIncludes.cmake
# FLAGS holds one compiler argument per line (-I<folder>, -D<definition>).
cmake_minimum_required(VERSION 3.25)
file(STRINGS ${FLAGS} _flags)
list(FILTER _flags EXCLUDE REGEX "^-[ID]$")
string(REPLACE "," ";" _probes "${PROBES}")
string(REPLACE "," ";" _allowed "${ALLOWED}")
file(MAKE_DIRECTORY ${WORK})
set(_failures "")
foreach(_probe IN LISTS _probes)
  string(REGEX MATCH "^([^=]+)=(.+)$" _ "${_probe}")
  set(_layer ${CMAKE_MATCH_1})
  set(_header ${CMAKE_MATCH_2})
  string(REPLACE "/" "_" _name ${_layer})
  set(_source ${WORK}/include_${_name}.cpp)
  file(WRITE ${_source} "#include \"${_layer}/${_header}\"\n")
  execute_process(COMMAND ${COMPILER} -std=c++20 -fPIC -E ${_flags} ${_source} -o /dev/null
    RESULT_VARIABLE _rc ERROR_VARIABLE _err OUTPUT_QUIET)
  if(_layer IN_LIST _allowed)
    if(NOT _rc EQUAL 0)
      string(APPEND _failures "${_layer}/${_header} should be found:\n${_err}\n")
    endif()
  elseif(_rc EQUAL 0)
    string(APPEND _failures "${_layer}/${_header} is visible, although this layer may not use it\n")
  elseif(NOT _err MATCHES "${_layer}/${_header}: No such file|'${_layer}/${_header}' file not found")
    string(APPEND _failures "${_layer}/${_header} failed for another reason:\n${_err}\n")
  endif()
endforeach()
if(_failures)
  message(FATAL_ERROR "${_failures}")
endif()
