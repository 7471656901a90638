# The Win32 backend, cross-built with mingw-w64: talvane_native in this folder, with the icons made by a host
# tool (tools/), and the Windows installer (packaging/windows). Included by the top CMakeLists.txt.

set(TALVANE_HOST_TOOLS xpm_to_ico)
add_subdirectory(tools)
add_subdirectory(platform/win32)
add_subdirectory(packaging/windows)
