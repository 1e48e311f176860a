# The usage blocks atop the headers, compiled: each header's first run of
# example lines ("//   " and the code) becomes the body of a function in a
# source file of its own, so that an example that no longer compiles fails
# the build. The files are written when CMake configures, which it does again
# whenever one of the headers changes.
#
#   kaleidoscope_usage_block(pattern/turtle/turtle.h PARAMETERS "Graphics& graphics")
#
# PARAMETERS are the function's, for the names the example takes as given,
# RETURNS its type (void unless an example returns); INCLUDES more headers (space-separated); USING namespaces to use;
# DECLARATIONS code before the function (types, functions the example calls,
# declared only: nothing is linked); PRELUDE code at the function's start. A
# line whose code begins with "..." (a step left out) stays a comment, and any
# other "..." (something left out) becomes "{}". Every function also has Use,
# which takes anything.

function(kaleidoscope_usage_block header)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "PARAMETERS;RETURNS;INCLUDES;USING;DECLARATIONS;PRELUDE" "")
  set(path ${PROJECT_SOURCE_DIR}/${header})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
  file(READ ${path} text)
  # Lists split at semicolons, which code is full of, except within square
  # brackets or after a backslash: all three hidden while lines are lists.
  string(REPLACE "\\" "@BACKSLASH@" text "${text}")
  string(REPLACE ";" "@SEMICOLON@" text "${text}")
  string(REPLACE "[" "@LEFTBRACKET@" text "${text}")
  string(REPLACE "]" "@RIGHTBRACKET@" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(body "")
  set(state before)
  foreach(line IN LISTS lines)
    if(line MATCHES "^#pragma once")
      break()
    endif()
    if(line MATCHES "^//   (.*)$")
      set(code "${CMAKE_MATCH_1}")
      if(state STREQUAL "after")
        break()
      endif()
      set(state inside)
      if(code MATCHES "^ *\\.\\.\\.")
        set(code "// ${code}")
      else()
        string(REPLACE "..." "{}" code "${code}")
      endif()
      string(APPEND body "  ${code}\n")
    elseif(state STREQUAL "inside")
      set(state after)
    endif()
  endforeach()
  if(body STREQUAL "")
    message(FATAL_ERROR "${header} has no usage block to compile")
  endif()
  string(REGEX REPLACE "[^A-Za-z0-9]" "_" name "${header}")
  set(returns void)
  if(ARG_RETURNS)
    set(returns "${ARG_RETURNS}")
  endif()
  set(includes "#include \"${header}\"\n")
  if(ARG_INCLUDES)
    string(REPLACE " " ";" more "${ARG_INCLUDES}")
    foreach(include IN LISTS more)
      string(APPEND includes "#include ${include}\n")
    endforeach()
  endif()
  set(usings "")
  if(ARG_USING)
    string(REPLACE " " ";" namespaces "${ARG_USING}")
    foreach(namespace IN LISTS namespaces)
      string(APPEND usings "using namespace ${namespace};\n")
    endforeach()
  endif()
  set(source "// Made by tests/usage/usage_blocks.cmake from the usage block atop ${header}.
${includes}
namespace kaleidoscope::usage_${name} {
${usings}
[[maybe_unused]] void Use(auto&&...) {}
${ARG_DECLARATIONS}
[[maybe_unused]] ${returns} UsageBlock(${ARG_PARAMETERS}) {
${ARG_PRELUDE}
${body}}

}  // namespace kaleidoscope::usage_${name}
")
  string(REPLACE "@SEMICOLON@" ";" source "${source}")
  string(REPLACE "@LEFTBRACKET@" "[" source "${source}")
  string(REPLACE "@RIGHTBRACKET@" "]" source "${source}")
  string(REPLACE "@BACKSLASH@" "\\" source "${source}")
  set(output ${CMAKE_CURRENT_BINARY_DIR}/usage/${name}.cpp)
  file(CONFIGURE OUTPUT ${output} CONTENT "${source}" @ONLY)
  set_property(GLOBAL APPEND PROPERTY kaleidoscope_usage_sources ${output})
endfunction()
