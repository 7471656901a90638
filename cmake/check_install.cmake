# Installs the build tree into scratch staging dirs and checks what a desktop needs to find there.
#   cmake -DBUILD_DIR=<build> -DSTAGE=<scratch> -DPREFIX=<install prefix> -DBINDIR=.. -DDATADIR=.. [-DSYSCONFDIR=..]
#         [-DOTHER_PREFIXES=<prefix,...>] -P check_install.cmake
# PREFIX is the one the build was configured with; each of OTHER_PREFIXES is given to cmake --install --prefix, as a
# user may, and must still put the hive where the program installed there looks for it.

cmake_minimum_required(VERSION 3.25)

# cmake --install may run elsewhere: DESTDIR must not be relative.
get_filename_component(STAGE "${STAGE}" ABSOLUTE)
set(failed 0)
macro(fail text)
    message(SEND_ERROR "${text}")
    set(failed 1)
endmacro()

function(check_gzip file)
    file(READ ${file} head LIMIT 8 HEX)
    # Magic, deflate, no flags; then the modification time, which must be zero for a reproducible package.
    if(NOT head STREQUAL "1f8b080000000000")
        message(SEND_ERROR "${file}: not gzip without name and time (header ${head})")
    endif()
endfunction()

# Where an install under each prefix must put its hive, by hand: below the prefix, but in the system's /etc for /usr
# (the package's) and /. Only for the usual sysconfdir, as the table is written for it.
set(expected_hives
    /usr /etc/talvane/hklm.reg
    /usr/ /etc/talvane/hklm.reg
    / /etc/talvane/hklm.reg
    /usr/local /usr/local/etc/talvane/hklm.reg
    /opt/talvane/ /opt/talvane/etc/talvane/hklm.reg)
if(DEFINED SYSCONFDIR AND NOT SYSCONFDIR STREQUAL "etc")
    message(FATAL_ERROR "the expected hives are written for the sysconfdir etc, not ${SYSCONFDIR}")
endif()

string(REPLACE "," ";" OTHER_PREFIXES "${OTHER_PREFIXES}")
set(index 0)
foreach(prefix ${PREFIX} ${OTHER_PREFIXES})
    math(EXPR index "${index} + 1")
    set(stage ${STAGE}/${index})
    file(REMOVE_RECURSE ${stage})
    set(prefix_option)
    if(NOT prefix STREQUAL PREFIX)
        set(prefix_option --prefix ${prefix})
    endif()
    # DESTDIR keeps every file, even one installed by an absolute path, inside the staging dir.
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${stage} ${CMAKE_COMMAND} --install ${BUILD_DIR}
        ${prefix_option} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "cmake --install ${prefix_option} failed: ${out}${err}")
    endif()

    list(FIND expected_hives "${prefix}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "no expected hive for the prefix ${prefix}: add it to expected_hives")
    endif()
    math(EXPR at "${at} + 1")
    list(GET expected_hives ${at} hive)

    set(root ${stage}${prefix})
    set(binary ${root}/${BINDIR}/talvane)
    set(desktop ${root}/${DATADIR}/applications/talvane.desktop)
    set(icon ${root}/${DATADIR}/icons/hicolor/32x32/apps/talvane.png)
    set(manual ${root}/${DATADIR}/man/man1/talvane.1.gz)
    set(docs ${root}/${DATADIR}/doc/talvane)

    execute_process(COMMAND test -f ${binary} -a -x ${binary} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        fail("no executable at ${binary}")
    endif()
    # Where the program installed there looks (unless the build fixed its hive), the install must have put the hive
    # the build made, and no other.
    file(GLOB_RECURSE placed RELATIVE ${stage} ${stage}/*hklm.reg)
    if(NOT "/${placed}" STREQUAL hive)
        fail("prefix ${prefix}: the hive belongs at ${hive} alone, but the install put down: ${placed}")
    else()
        # A hive that others may write is not believed.
        execute_process(COMMAND stat -c %a ${stage}${hive} OUTPUT_VARIABLE mode OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(NOT mode STREQUAL "644")
            fail("prefix ${prefix}: ${hive} has the mode ${mode}, not 644")
        endif()
        file(SHA256 ${stage}${hive} installed_sum)
        file(SHA256 ${BUILD_DIR}/hklm.reg built_sum)
        if(NOT installed_sum STREQUAL built_sum)
            fail("prefix ${prefix}: ${hive} is not the hive the build made")
        endif()
    endif()

    if(NOT EXISTS ${desktop})
        fail("no desktop entry at ${desktop}")
    else()
        find_program(VALIDATE desktop-file-validate)
        if(VALIDATE)
            execute_process(COMMAND ${VALIDATE} ${desktop} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
            if(NOT rc EQUAL 0 OR NOT "${out}${err}" STREQUAL "")
                fail("desktop-file-validate: ${out}${err}")
            endif()
        else()
            message(STATUS "desktop-file-validate not found; the entry's keys are checked by hand only")
        endif()
        # The entry must lead to the installed program and icon by name.
        file(READ ${desktop} text)
        foreach(want "Exec=talvane" "Icon=talvane" "Name=Talvane")
            if(NOT text MATCHES "(^|\n)${want}\n")
                fail("desktop entry lacks ${want}")
            endif()
        endforeach()
        if(NOT text MATCHES "\nCategories=([^\n]*;)?Telephony;")
            fail("desktop entry has no Telephony category")
        endif()
    endif()

    if(NOT EXISTS ${icon})
        fail("no icon at ${icon}")
    else()
        # PNG signature, then the IHDR chunk: width and height as 32-bit big-endian, bit depth, colour type.
        file(READ ${icon} head LIMIT 26 HEX)
        string(SUBSTRING "${head}" 0 16 signature)
        string(SUBSTRING "${head}" 32 16 size)
        string(SUBSTRING "${head}" 50 2 colour_type)
        if(NOT signature STREQUAL "89504e470d0a1a0a")
            fail("icon is not a PNG")
        elseif(NOT size STREQUAL "0000002000000020")
            fail("icon is not 32 x 32 (IHDR size ${size})")
        elseif(NOT colour_type STREQUAL "06")
            fail("icon has no alpha channel (colour type ${colour_type})")
        endif()
    endif()

    foreach(gzipped ${manual} ${docs}/changelog.gz)
        if(NOT EXISTS ${gzipped})
            fail("no ${gzipped}")
        else()
            check_gzip(${gzipped})
        endif()
    endforeach()
    if(NOT EXISTS ${docs}/copyright)
        fail("no ${docs}/copyright")
    endif()

    # One metainfo, named by its ID, a reverse domain name, that launches the desktop entry above.
    file(GLOB metainfo ${root}/${DATADIR}/metainfo/*)
    list(LENGTH metainfo count)
    if(NOT count EQUAL 1)
        fail("not one AppStream metainfo in ${root}/${DATADIR}/metainfo: ${metainfo}")
    else()
        file(READ ${metainfo} text)
        get_filename_component(name ${metainfo} NAME)
        if(NOT text MATCHES "\n  <id>([a-z][a-z0-9]*(\\.[a-z][a-z0-9]*)+)</id>\n")
            fail("${name}: its ID is no reverse domain name in lower case")
        elseif(NOT name STREQUAL "${CMAKE_MATCH_1}.metainfo.xml")
            fail("${name}: not named by its ID ${CMAKE_MATCH_1}")
        endif()
        if(NOT text MATCHES "<launchable type=\"desktop-id\">talvane.desktop</launchable>")
            fail("${name} does not launch talvane.desktop")
        endif()
        find_program(APPSTREAMCLI appstreamcli)
        if(APPSTREAMCLI)
            execute_process(COMMAND ${APPSTREAMCLI} validate --no-net --no-color ${metainfo}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
            string(REGEX MATCHALL "(^|\n)[EW]: [^\n]*" issues "${out}${err}")
            if(issues OR NOT rc EQUAL 0)
                fail("appstreamcli validate (exit ${rc}): ${out}${err}")
            endif()
        endif()
    endif()

    message(STATUS "prefix ${prefix}: ${binary}, its hive ${stage}${hive}")
endforeach()

if(failed)
    message(FATAL_ERROR "install layout checks failed")
endif()
