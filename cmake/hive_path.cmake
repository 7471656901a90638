# Where an install finds its hive, written once: <prefix>/<sysconfdir>/talvane/hklm.reg, except for the prefixes
# whose configuration is the system's own (/usr, where a package goes, and /), whose hive is in /<sysconfdir>. The
# install places the hive by talvane_hive_path() for the prefix it is given; the program gets the same answers as
# constants (hive_location.h) and applies them to the prefix it finds itself in, which only it can know.
# Included by the build and by the install script, where no built program needs to run.

set(TALVANE_SYSTEM_PREFIXES "/" "/usr")

# The hive below any prefix but the system's: relative to the prefix, or absolute for an absolute sysconfdir.
function(talvane_hive_below_prefix sysconfdir out)
    set(${out} "${sysconfdir}/talvane/hklm.reg" PARENT_SCOPE)
endfunction()

# The hive that an install under `prefix` reads.
function(talvane_hive_path prefix sysconfdir out)
    talvane_hive_below_prefix("${sysconfdir}" below)
    cmake_path(SET prefix NORMALIZE "${prefix}")
    string(REGEX REPLACE "(.)/+$" "\\1" prefix "${prefix}")
    # list(FIND), not IN_LIST: the install script runs without the policies of the build.
    list(FIND TALVANE_SYSTEM_PREFIXES "${prefix}" system)
    if(IS_ABSOLUTE "${below}")
        set(hive "${below}")
    elseif(NOT system EQUAL -1)
        set(hive "/${below}")
    else()
        set(hive "${prefix}/${below}")
    endif()
    cmake_path(NORMAL_PATH hive)
    set(${out} "${hive}" PARENT_SCOPE)
endfunction()
