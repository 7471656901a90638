# Install rules of the Qt backend's program, besides the program itself: the desktop entry, the icon and the hive.
# Included from platform/qt/backend.cmake; the layout is checked by tests/install.

# A stripped install drops the compilers' version notes too, as Debian's own packages do.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/talvane\" COMMAND_ERROR_IS_FATAL ANY)
endif()")

# The XPM stays the one editable source; the theme wants PNG (tools/xpm_to_png.cpp).
set(TALVANE_ICON_PNG ${PROJECT_BINARY_DIR}/icons/hicolor/32x32/apps/talvane.png)
add_custom_command(
    OUTPUT ${TALVANE_ICON_PNG}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/hicolor/32x32/apps
    COMMAND talvane_xpm_to_png ${PROJECT_SOURCE_DIR}/app/icons/talvane.xpm ${TALVANE_ICON_PNG}
    DEPENDS talvane_xpm_to_png ${PROJECT_SOURCE_DIR}/app/icons/talvane.xpm
    COMMENT "Making the application icon PNG"
    VERBATIM)
add_custom_target(talvane_icon_png ALL DEPENDS ${TALVANE_ICON_PNG})

install(FILES app/talvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TALVANE_ICON_PNG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)

# The hive where the prefix given at install time has it (cmake/hive_path.cmake), which is where the program
# installed there looks unless the build fixed its hive; a relative destination would make it /usr/etc for the
# prefix /usr. Worked out by CMake alone, so that a cross-build installs too. file(INSTALL) honours DESTDIR and
# lists the file in the install manifest.
install(CODE "
    include(\"${PROJECT_SOURCE_DIR}/cmake/hive_path.cmake\")
    # --prefix / comes here as the empty prefix, which is not the current folder.
    set(talvane_prefix \"\${CMAKE_INSTALL_PREFIX}/\")
    get_filename_component(talvane_prefix \"\${talvane_prefix}\" ABSOLUTE)
    talvane_hive_path(\"\${talvane_prefix}\" \"${CMAKE_INSTALL_SYSCONFDIR}\" talvane_hive)
    get_filename_component(talvane_hive_dir \"\${talvane_hive}\" DIRECTORY)
    get_filename_component(talvane_hive_name \"\${talvane_hive}\" NAME)
    file(INSTALL DESTINATION \"\${talvane_hive_dir}\" TYPE FILE RENAME \"\${talvane_hive_name}\"
        FILES \"${PROJECT_BINARY_DIR}/hklm.reg\" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
")
