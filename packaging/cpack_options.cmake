# CPack settings for the Debian package, made from the install rules. The Windows installer is built from
# packaging/windows by its own script.
if(WIN32)
    return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talvane)
set(CPACK_PACKAGE_VERSION ${TALVANE_VERSION})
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
set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hardinfo, qt6-wayland")

# The hive is the one file a user edits: dpkg keeps the edit through upgrade and remove, and purge deletes it.
file(WRITE ${PROJECT_BINARY_DIR}/packaging/conffiles "${TALVANE_HKLM_HIVE_PATH}\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/packaging/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
