# gtest_discover_tests() for tests that run with several environment variables. CMake 3.25's discovery hands
# only the first of a list given as ENVIRONMENT in its PROPERTIES to the tests it finds (Debian 12), so a suite
# meant to run scaled ran unscaled: the whole list is set here on the tests once they are known.
#
#   discover_tests_with_environment(TARGET ENVIRONMENT VAR=VALUE... [other gtest_discover_tests arguments])
function(discover_tests_with_environment target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "TEST_SUFFIX;TEST_FILTER" "ENVIRONMENT;PROPERTIES")
    string(MAKE_C_IDENTIFIER "${target}${arg_TEST_SUFFIX}_tests" list)
    gtest_discover_tests(${target} TEST_SUFFIX "${arg_TEST_SUFFIX}" TEST_FILTER "${arg_TEST_FILTER}" TEST_LIST ${list}
        PROPERTIES ${arg_PROPERTIES} ${arg_UNPARSED_ARGUMENTS})
    # Read by ctest after the file that defines the tests, in the same scope.
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${list}_environment.cmake")
    file(WRITE "${script}" "foreach(test IN LISTS ${list})\n"
        "    set_tests_properties(\"\${test}\" PROPERTIES ENVIRONMENT \"${arg_ENVIRONMENT}\")\n"
        "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()
