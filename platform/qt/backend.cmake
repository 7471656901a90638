# The Qt backend on Linux: talvane_native is the Qt window system in this folder with the POSIX registry, program
# start and file test (platform/posix), installed with its desktop entry, icon and hive, and packaged for Debian.
# Included by the top CMakeLists.txt.

# Here, at the top: the Debian package names the Qt it needs from its targets (packaging/cpack_options.cmake), and
# the test driver links Qt6::GuiPrivate, which comes with Gui.
find_package(Qt6 REQUIRED COMPONENTS Gui)
include(cmake/sysinfo_tool.cmake)
set(TALVANE_HOST_TOOLS xpm_to_png)
add_subdirectory(tools)
add_subdirectory(platform/posix)
add_subdirectory(platform/qt)
include(platform/qt/install.cmake)
add_subdirectory(packaging/linux)
include(packaging/cpack_options.cmake)

# The hive reader's fuzzers.
set(TALVANE_BACKEND_FUZZ ON)
