# The compiler warnings of the project's own code, as the property of one interface target that each of its
# targets links, so that they reach no one else's sources (GoogleTest's, built here on Windows, among them).

option(TALVANE_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)

# Also what the host tools are built with outside CMake's targets (tools/CMakeLists.txt).
set(TALVANE_WARNING_FLAGS -Wall -Wextra -Wpedantic)

add_library(talvane_warnings INTERFACE)
target_compile_options(talvane_warnings INTERFACE
    $<$<COMPILE_LANGUAGE:CXX>:${TALVANE_WARNING_FLAGS}>
    $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<BOOL:${TALVANE_WARNINGS_AS_ERRORS}>>:-Werror>)

# Links talvane_warnings into every target that compiles code in the project's folders below `dir`; a folder from
# outside the source tree (GoogleTest's) is left out with all below it. Called once, at the end of the top
# CMakeLists.txt, so that a new target needs no line of its own.
function(talvane_warn_targets dir)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${dir}" NORMALIZE inside)
    if(NOT inside)
        return()
    endif()
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            target_link_libraries(${target} PRIVATE talvane_warnings)
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        talvane_warn_targets("${subdirectory}")
    endforeach()
endfunction()
