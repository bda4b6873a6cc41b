# The two web addresses the reader opens: the home page (the About box's
# link) and the update endpoint, the scheme and host that the update check
# puts before its query. Both are cache variables, so a build can point them
# at its own server:
#
#   cmake -DTAVREL_HOME_PAGE=https://books.example.net/tavrel/ \
#         -DTAVREL_UPDATE_ENDPOINT=https://books.example.net ...
#
# The update query is built in a buffer of 200 UTF-16 units with its
# terminating 0, after the endpoint come 63 fixed units, so an endpoint may
# hold at most 136; the link's caption is read back in at most 99 units.
# Both must be plain ASCII URLs without spaces, quotes or backslashes. Anything
# else is refused here, before a build could cut the address.
set(TAVREL_HOME_PAGE "https://tavrel.example.org/" CACHE STRING
    "Home page the About box's link opens")
set(TAVREL_UPDATE_ENDPOINT "https://tavrel.example.org" CACHE STRING
    "Scheme and host of the server the update check asks")

set(tavrel_update_query_fixed "/cgi-bin/upgrade?p=arm/Quillmark/Tavrel+%28Selvandor%29&v=${TAVREL_VERSION}")
string(LENGTH "${tavrel_update_query_fixed}" tavrel_fixed_length)
math(EXPR tavrel_endpoint_limit "200 - 1 - ${tavrel_fixed_length}")

function(tavrel_check_address name value limit)
  if(value STREQUAL "")
    message(FATAL_ERROR "${name} is empty; give it a URL such as https://tavrel.example.org")
  endif()
  # Only the characters a URL is written with; no spaces, quotes or
  # backslashes, nothing beyond ASCII.
  string(REGEX REPLACE "[a-zA-Z0-9._~:/?#@!$&()*+,;=%-]" "" rest "${value}")
  if(NOT value MATCHES "^[a-zA-Z][a-zA-Z0-9+.-]*://." OR NOT rest STREQUAL "")
    message(FATAL_ERROR "${name} \"${value}\" is not a URL of plain ASCII without spaces, quotes or backslashes")
  endif()
  string(LENGTH "${value}" length)
  if(length GREATER limit)
    message(FATAL_ERROR "${name} is ${length} characters long; at most ${limit} fit")
  endif()
endfunction()

tavrel_check_address(TAVREL_UPDATE_ENDPOINT "${TAVREL_UPDATE_ENDPOINT}" ${tavrel_endpoint_limit})
tavrel_check_address(TAVREL_HOME_PAGE "${TAVREL_HOME_PAGE}" 99)

# The link's caption: the home page without its scheme and trailing slash.
string(REGEX REPLACE "^[a-zA-Z][a-zA-Z0-9+.-]*://" "" TAVREL_HOME_PAGE_CAPTION "${TAVREL_HOME_PAGE}")
string(REGEX REPLACE "/$" "" TAVREL_HOME_PAGE_CAPTION "${TAVREL_HOME_PAGE_CAPTION}")

configure_file(${CMAKE_CURRENT_LIST_DIR}/web_addresses.h.in ${CMAKE_BINARY_DIR}/generated/web_addresses.h @ONLY)
