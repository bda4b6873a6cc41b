# Checks that the reader's libraries depend one way, in the order of the
# folders of src/:
#
#   state -> view, content -> search, export, chooser -> reader, dialogs
#         -> shell -> the resources -> the program -> the executable
#
# (an arrow points from the lower library to the ones that may use it). The
# source tree is configured afresh into WORK_DIR with `cmake --graphviz`,
# and every link between two of the reader's libraries in that graph must go
# from a higher rank to a strictly lower one; a link between libraries of one
# rank, or upwards, is reported, and so is any circle. A library named
# made under src/ that has no rank is reported too: a new one gets a place
# in the order here before it is used.
#
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... [-DGENERATOR=...] -P library_graph.cmake

cmake_minimum_required(VERSION 3.20)

if(NOT SOURCE_DIR OR NOT WORK_DIR)
  message(FATAL_ERROR "library_graph: SOURCE_DIR and WORK_DIR are needed")
endif()
if(NOT GENERATOR)
  set(GENERATOR Ninja)
endif()

# The ranks, bottom up. The headers' interface, the glyph tables and the
# embedded book are plain data and headers that anything may use; the lesson
# format (framing and token decoder) uses nothing, and the book compiler and
# the tests use it as well as the loader.
set(rank_tavrel_reader_headers -1)
set(rank_tavrel_glyph_tables -1)
set(rank_tavrel_lesson_format -1)
set(rank_tavrel_embedded_book -1)
set(rank_tavrel_state 0)
set(rank_tavrel_view 1)
set(rank_tavrel_content 1)
set(rank_tavrel_search 2)
set(rank_tavrel_export 2)
set(rank_tavrel_chooser 2)
set(rank_tavrel_reader 3)
set(rank_tavrel_dialogs 3)
set(rank_tavrel_shell 4)
set(rank_tavrel_ui_resources 5)
set(rank_tavrel_program 6)
set(rank_tavrel 7)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -G ${GENERATOR} --graphviz=${WORK_DIR}/graph.dot
  RESULT_VARIABLE configured
  OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT configured EQUAL 0 OR NOT EXISTS ${WORK_DIR}/graph.dot)
  message(FATAL_ERROR "library_graph: configuring ${SOURCE_DIR} failed:\n${errors}")
endif()
file(STRINGS ${WORK_DIR}/graph.dot lines)

# The reader's libraries: the targets its CMake files under src/ make.
set(problems "")
set(libraries "")
file(GLOB_RECURSE lists ${SOURCE_DIR}/src/CMakeLists.txt)
foreach(list_file IN LISTS lists)
  file(STRINGS ${list_file} made REGEX "^[ \t]*add_(library|executable)\\([a-z_]+")
  foreach(line IN LISTS made)
    string(REGEX REPLACE "^[ \t]*add_(library|executable)\\(([a-z_]+).*" "\\2" name "${line}")
    if(NOT DEFINED rank_${name})
      list(APPEND problems "${name} is a reader library without a place in the order")
    endif()
    list(APPEND libraries ${name})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES libraries)

# The links among the reader's libraries: "user>used" pairs.
set(links "")
foreach(line IN LISTS lines)
  if(line MATCHES "// ([A-Za-z0-9_:.-]+) -> ([A-Za-z0-9_:.-]+)$")
    set(user ${CMAKE_MATCH_1})
    set(used ${CMAKE_MATCH_2})
    if(user IN_LIST libraries AND used IN_LIST libraries)
      list(APPEND links "${user}>${used}")
      if(DEFINED rank_${user} AND DEFINED rank_${used} AND NOT rank_${user} GREATER rank_${used})
        list(APPEND problems "${user} uses ${used}, which is not below it")
      endif()
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES links)

# Circles: libraries that use nothing left are taken away until none is;
# whatever stays lies on a circle or leads into one.
set(left ${libraries})
set(progress TRUE)
while(progress)
  set(progress FALSE)
  foreach(name IN LISTS left)
    set(usesLeft FALSE)
    foreach(link IN LISTS links)
      if(link MATCHES "^${name}>(.+)$" AND CMAKE_MATCH_1 IN_LIST left)
        set(usesLeft TRUE)
        break()
      endif()
    endforeach()
    if(NOT usesLeft)
      list(REMOVE_ITEM left ${name})
      set(progress TRUE)
    endif()
  endforeach()
endwhile()
if(left)
  list(JOIN left ", " circle)
  list(APPEND problems "a circle runs through (or into) ${circle}")
endif()

list(LENGTH libraries count)
if(count LESS 2)
  list(APPEND problems "the graph shows no reader libraries")
endif()
if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "library_graph: the reader's libraries break their order:\n  ${text}")
endif()
message(STATUS "library_graph: ${count} reader libraries, one way")
