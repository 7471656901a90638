# The Win32 backend's tests, included by tests/CMakeLists.txt: the driver that runs the behaviour suite against
# the real windows under Wine, the registry table on the real registry, and the suites of its own below tests/.

set(driver ${PROJECT_SOURCE_DIR}/tests/ui/win32_driver.cpp)
if(NOT EXISTS ${driver})
    message(FATAL_ERROR "the Win32 backend's driver of the behaviour suite is missing: ${driver}")
endif()
add_library(talvane_ui_driver STATIC ${driver})
target_link_libraries(talvane_ui_driver PUBLIC talvane_native talvane_fakes GTest::gtest)

function(talvane_discover_ui_tests target)
    # Input goes to the foreground window: one program with windows at a time.
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST PROPERTIES RESOURCE_LOCK talvane_desktop)
endfunction()

set(TALVANE_REGISTRY_FIXTURE win32_registry_fixture.cpp)
set(TALVANE_REGISTRY_BACKEND talvane_native)

# tools: the host icon converter.
set(TALVANE_BACKEND_SUITES win32 tools)
