# CPack settings for the Debian package, made from the install rules; included by platform/qt/backend.cmake, after
# every install rule. The Windows installer is the Win32 backend's target talvane_msi (packaging/windows).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talvane)
# The package's version names the release it is built for (scripts/version-lib.sh, deb_version), so that each
# release has its own and an upgrade of the system moves to the newer release's.
set(TALVANE_DEB_VERSION "${TALVANE_VERSION}" CACHE STRING "Version of the Debian package")
set(CPACK_PACKAGE_VERSION ${TALVANE_DEB_VERSION})
set(CPACK_PACKAGE_VENDOR "The Talvane developers")
set(CPACK_PACKAGE_CONTACT "${TALVANE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "Talvane shows the user surface of an internet telephone and video-conference
client: a main window with a contact list and call buttons, a picture area
with conference and voice buttons, a row for choosing a conference server,
and an About box. It opens no connection.
.
The About box's System Info button starts the system information tool that
${TALVANE_HKLM_HIVE_PATH} names.")

# The package holds what cmake --install would put under this build's prefix, and the hive at its absolute path;
# DESTDIR keeps that one inside the package's tree too.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_SET_DESTDIR ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TALVANE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Qt loads its platform plugins at run time, where dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program uses Qt's private API, which may change with every Qt release: it needs the very Qt it was built
# against, which the package of Qt's core library names by a virtual package (qt6-base-abi on Debian 12,
# qt6-base-private-abi on 13), asked of this machine's package of the library the build links.
set(qt_abi)
find_program(DPKG_QUERY dpkg-query)
if(DPKG_QUERY)
    get_target_property(qt_core Qt6::Core LOCATION)
    get_filename_component(qt_core "${qt_core}" REALPATH)
    execute_process(COMMAND dpkg-query -S ${qt_core} OUTPUT_VARIABLE owner OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_QUIET)
    string(REGEX REPLACE ":.*" "" owner "${owner}")
    if(owner)
        execute_process(COMMAND dpkg-query -W -f=\${Provides} ${owner} OUTPUT_VARIABLE provides ERROR_QUIET)
        string(REGEX MATCH "qt6-base(-private)?-abi \\(= [^)]+\\)" qt_abi "${provides}")
    endif()
    if(NOT qt_abi)
        message(WARNING "The package of ${qt_core} (${owner}) provides no qt6-base ABI: the Debian package will not"
            " name the Qt it needs")
    endif()
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
if(qt_abi)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${qt_abi}")
endif()
# The tool that the shipped hive names, where a package of the release brings it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
if(TALVANE_SYSINFO_PACKAGE)
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${TALVANE_SYSINFO_PACKAGE}, qt6-wayland")
endif()

# The hive is the one file a user edits: dpkg keeps the edit through upgrade and remove, and purge deletes it.
file(WRITE ${PROJECT_BINARY_DIR}/packaging/conffiles "${TALVANE_HKLM_HIVE_PATH}\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/packaging/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
