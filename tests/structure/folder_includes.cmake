# Checks that each folder of src/ includes only headers of its own and of the
# folders below it, in the order of the reader's libraries (each folder is
# one library):
#
#   state -> view, content -> search, export, chooser -> reader, dialogs
#         -> shell -> resources
#
# Folders of one rank do not include one another. Every include of the form
# "folder/..." naming a folder of src/ is looked at; the platform's headers
# and generated ones are left alone.
#
#   cmake -DSOURCE_DIR=... -P folder_includes.cmake

cmake_minimum_required(VERSION 3.20)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "folder_includes: SOURCE_DIR is needed")
endif()

set(rank_state 0)
set(rank_view 1)
set(rank_content 1)
set(rank_search 2)
set(rank_export 2)
set(rank_chooser 2)
set(rank_reader 3)
set(rank_dialogs 3)
set(rank_shell 4)
set(rank_resources 5)

set(problems "")
file(GLOB folders RELATIVE ${SOURCE_DIR}/src ${SOURCE_DIR}/src/*)
foreach(folder IN LISTS folders)
  if(NOT IS_DIRECTORY ${SOURCE_DIR}/src/${folder})
    continue()
  endif()
  if(NOT DEFINED rank_${folder})
    list(APPEND problems "src/${folder} has no place in the order")
    continue()
  endif()
  file(GLOB_RECURSE sources ${SOURCE_DIR}/src/${folder}/*.h ${SOURCE_DIR}/src/${folder}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[a-z_]+/")
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
    foreach(include IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([a-z_]+)/.*" "\\1" used "${include}")
      if(used STREQUAL folder OR NOT IS_DIRECTORY ${SOURCE_DIR}/src/${used})
        continue()  # its own header, or one from outside src/
      endif()
      if(NOT DEFINED rank_${used})
        list(APPEND problems "${shown} includes from src/${used}, which has no place in the order")
      elseif(NOT rank_${folder} GREATER rank_${used})
        string(STRIP "${include}" include)
        list(APPEND problems "${shown}: ${include} (src/${used} is not below src/${folder})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  list(LENGTH problems count)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "folder_includes: ${count} includes against the order of the folders:\n  ${text}")
endif()
message(STATUS "folder_includes: every folder of src/ includes only its own and lower folders")
