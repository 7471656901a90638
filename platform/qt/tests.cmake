# The Qt backend's tests, included by tests/CMakeLists.txt: the driver that runs the behaviour suite against the
# real Qt windows, the registry table on the hive, and the suites of its own below tests/.

find_package(Qt6 REQUIRED COMPONENTS Test)
set(driver ${PROJECT_SOURCE_DIR}/tests/ui/qt_driver.cpp)
if(NOT EXISTS ${driver})
    message(FATAL_ERROR "the Qt backend's driver of the behaviour suite is missing: ${driver}")
endif()
# Built once for every suite that drives the real windows.
add_library(talvane_qt_driver STATIC ${driver})
target_link_libraries(talvane_qt_driver PUBLIC talvane_qt talvane_fakes Qt6::Test GTest::gtest)
# It closes windows through QWindowSystemInterface, as a window manager's close does.
target_link_libraries(talvane_qt_driver PRIVATE Qt6::GuiPrivate)
add_library(talvane_ui_driver ALIAS talvane_qt_driver)

function(talvane_discover_ui_tests target)
    # Offscreen: no display needed.
    gtest_discover_tests(${target} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 60
        DISCOVERY_MODE PRE_TEST)
    # The same layouts in device-independent pixels at twice the device pixels.
    discover_tests_with_environment(${target} .scaled "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=2"
        TEST_FILTER "Windows/Layout.*:*ClientAreasAndKeyPlaces*" PROPERTIES TIMEOUT 60 DISCOVERY_MODE PRE_TEST)
endfunction()

set(TALVANE_REGISTRY_FIXTURE posix_registry_fixture.cpp)
set(TALVANE_REGISTRY_BACKEND talvane_posix)

# install: the layout of an install under several prefixes; tools: the icon converter of this build.
set(TALVANE_BACKEND_SUITES posix qt soak tools install)
