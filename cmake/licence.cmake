# LICENSE, read once for every package: the MIT licence with one copyright line.
#   TALVANE_LICENCE_NAME   its first line ("MIT License")
#   TALVANE_COPYRIGHT      what follows "Copyright (c) " ("2026 The Talvane developers")
#   TALVANE_PUBLISHER      the holder, without the years
#   TALVANE_LICENCE_BODY   the text after the copyright line

file(READ ${PROJECT_SOURCE_DIR}/LICENSE talvane_licence)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
if(NOT talvane_licence MATCHES "^(MIT License)\n\nCopyright \\(c\\) ([^\n]+)\n\n(.+[^\n])\n*$")
    message(FATAL_ERROR "LICENSE: not the MIT licence with one copyright line; packaging/linux/copyright.in says so")
endif()
set(TALVANE_LICENCE_NAME "${CMAKE_MATCH_1}")
set(TALVANE_COPYRIGHT "${CMAKE_MATCH_2}")
set(TALVANE_LICENCE_BODY "${CMAKE_MATCH_3}")
string(REGEX REPLACE "^[0-9, -]+ " "" TALVANE_PUBLISHER "${TALVANE_COPYRIGHT}")
if(TALVANE_PUBLISHER STREQUAL "" OR TALVANE_PUBLISHER STREQUAL TALVANE_COPYRIGHT)
    message(FATAL_ERROR "LICENSE: the copyright line names no years and holder: ${TALVANE_COPYRIGHT}")
endif()
