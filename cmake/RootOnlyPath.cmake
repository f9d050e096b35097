# brontel_root_only_path(PATH OUT): whether PATH lies in a tree that root alone may change:
# the file, where it is there, and every folder up to "/" (links resolved) owned by root and
# writable by no group and no one else. OUT is empty when it does, else says which part does
# not. The parts not there yet are made by whoever installs, so they are not judged.
# Install scripts run it with no project around: it sets the policies it is written for.
cmake_policy(VERSION 3.25)
function(brontel_root_only_path path out)
  set(_part "${path}")
  set(_resolved FALSE)
  while(TRUE)
    if(EXISTS "${_part}" OR IS_SYMLINK "${_part}")
      # From the first part that is there, the real folders its links lead to.
      if(NOT _resolved)
        file(REAL_PATH "${_part}" _part)
        set(_resolved TRUE)
      endif()
      # The owner and the raw mode in hex; 0x12 are the group's and the others' write bits.
      execute_process(COMMAND stat -c "%u %f" "${_part}" OUTPUT_VARIABLE _stat
                      OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _failed)
      if(_failed OR NOT _stat MATCHES "^([0-9]+) ([0-9a-f]+)$")
        set(${out} "${_part} cannot be looked at" PARENT_SCOPE)
        return()
      endif()
      math(EXPR _others "0x${CMAKE_MATCH_2} & 0x12")
      if(NOT CMAKE_MATCH_1 EQUAL 0)
        set(${out} "${_part} is not root's" PARENT_SCOPE)
        return()
      elseif(NOT _others EQUAL 0)
        set(${out} "others may write ${_part}" PARENT_SCOPE)
        return()
      endif()
    endif()
    cmake_path(GET _part PARENT_PATH _parent)
    if(_parent STREQUAL _part)
      break()
    endif()
    set(_part "${_parent}")
  endwhile()
  set(${out} "" PARENT_SCOPE)
endfunction()
