# Packs the Windows installer; run by the target talvane_msi (CMakeLists.txt here), which passes NAME, VERSION,
# PUBLISHER, LICENCE, PROGRAM, ICON, LICENCE_FILE, WXS, STRIP, STAGE, OUTPUT_DIR and SOURCE_DIR.
#
# For the tests, the environment may give another version of the same program (TALVANE_MSI_VERSION), another
# descriptor (TALVANE_MSI_WXS) and another file to write (TALVANE_MSI_OUTPUT; by default
# OUTPUT_DIR/talvane-<version>-x64.msi). Fails if wixl says anything at all: it leaves out what it does not support
# with only a warning or a message. The same commit gives the same bytes: every time in the package is
# SOURCE_DATE_EPOCH (else the last commit's), the product code is fixed by the version and the package code by the
# package's content (see README.md here).
cmake_minimum_required(VERSION 3.25)

# fail(TEXT): stops with TEXT as it is (a CMake error would wrap its lines).
macro(fail text)
    message(NOTICE "${text}")
    message(FATAL_ERROR "make_msi failed")
endmacro()

foreach(setting VERSION WXS OUTPUT)
    if(NOT "$ENV{TALVANE_MSI_${setting}}" STREQUAL "")
        set(${setting} "$ENV{TALVANE_MSI_${setting}}")
    endif()
endforeach()
if(NOT OUTPUT)
    set(OUTPUT "${OUTPUT_DIR}/talvane-${VERSION}-x64.msi")
endif()
cmake_path(ABSOLUTE_PATH OUTPUT NORMALIZE)
cmake_path(ABSOLUTE_PATH WXS NORMALIZE)

# Windows Installer compares major.minor.build; anything else it would misread.
if(NAME STREQUAL "" OR NOT VERSION MATCHES "^[0-9][0-9]?[0-9]?\\.[0-9][0-9]?[0-9]?(\\.[0-9][0-9]?[0-9]?[0-9]?[0-9]?)?$")
    fail("make_msi: no usable title or version ('${NAME}', '${VERSION}') in app/version.h or TALVANE_MSI_VERSION")
endif()

file(READ "${WXS}" wxs)
string(REGEX MATCH "UpgradeCode=\"[0-9A-Fa-f-]+\"" upgrade_code "${wxs}")
string(REGEX REPLACE "^UpgradeCode=\"(.*)\"$" "\\1" upgrade_code "${upgrade_code}")
string(LENGTH "${upgrade_code}" length)
if(NOT length EQUAL 36)
    fail("make_msi: no UpgradeCode in ${WXS}")
endif()

# One product code per version and platform: a rebuild of a version is the same product to Windows Installer, a
# new version a new one that the upgrade rule replaces the old with.
string(UUID product_uuid NAMESPACE "${upgrade_code}" NAME "${NAME} ${VERSION} x64" TYPE SHA1 UPPER)
set(product_code "{${product_uuid}}")

if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    execute_process(COMMAND git -C "${SOURCE_DIR}" log -1 --format=%ct OUTPUT_VARIABLE epoch
        OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc ERROR_QUIET)
    if(NOT rc EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
        fail("make_msi: no SOURCE_DATE_EPOCH and no git commit to take the time from")
    endif()
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
# string(TIMESTAMP) takes SOURCE_DATE_EPOCH.
string(TIMESTAMP summary_time "%Y/%m/%d %H:%M:%S" UTC)

foreach(tool wixl msiinfo msibuild)
    find_program(${tool}_program ${tool})
    if(NOT ${tool}_program)
        fail("make_msi: ${tool} is missing (scripts/install-deps.sh packaging)")
    endif()
endforeach()

# run(...): the command, its standard output in `out`, failing the build with its output when it fails. Under TZ=UTC: the cab writer and libmsi
# read the times as local time.
function(run)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out
        ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        fail("make_msi: ${ARGV0} ${ARGV1} failed:\n${out}${err}")
    endif()
    set(out "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
# strip stamps the time into the PE header again.
run("${STRIP}" -o "${STAGE}/talvane.exe" "${PROGRAM}")
file(COPY_FILE "${ICON}" "${STAGE}/talvane.ico")
file(COPY_FILE "${LICENCE_FILE}" "${STAGE}/LICENSE.txt")
# The cab keeps each file's modification time.
run(touch -d "@${epoch}" "${STAGE}/talvane.exe" "${STAGE}/talvane.ico" "${STAGE}/LICENSE.txt")

set(part "${OUTPUT}.part")
file(REMOVE "${part}")
get_filename_component(output_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${output_dir}")
# wixl takes no absolute source paths: SourceDir is the stage, the working directory.
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC "${wixl_program}" --arch x64 -D "ProductName=${NAME}"
        -D "Version=${VERSION}" -D "ProductCode=${product_code}" -D "Publisher=${PUBLISHER}" -D "Licence=${LICENCE}"
        -D SourceDir=. -o "${part}" "${WXS}"
    WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE rc OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT rc EQUAL 0)
    file(REMOVE "${part}")
    fail("${log}\nmake_msi: wixl failed")
endif()
if(NOT log STREQUAL "")
    file(REMOVE "${part}")
    fail("${log}\nmake_msi: wixl printed the above; every warning is taken as a failure")
endif()

# wixl gives the package a random package code and the clock's times, and cannot be told otherwise: rewrite them.
# The package code CODE, created and last saved at SOURCE_DATE_EPOCH.
function(set_summary code)
    run("${msiinfo_program}" export "${part}" _SummaryInformation)
    string(REPLACE "\r" "" table "${out}")
    if(NOT table MATCHES "\n$")
        string(APPEND table "\n")
    endif()
    # Below the three header lines each row is "<property id>\t<value>": 9 the package code, 12 and 13 the times.
    string(REGEX REPLACE "\n9\t[^\n]*" "\n9\t${code}" table "${table}")
    string(REGEX REPLACE "\n(1[23])\t[^\n]*" "\n\\1\t${summary_time}" table "${table}")
    file(WRITE "${STAGE}/_SummaryInformation.idt" "${table}")
    run("${msibuild_program}" "${part}" -i "${STAGE}/_SummaryInformation.idt")
    run("${msiinfo_program}" export "${part}" _SummaryInformation)
    string(REPLACE "\r" "" table "${out}")
    string(FIND "${table}\n" "\n9\t${code}\n" at)
    if(at EQUAL -1)
        file(REMOVE "${part}")
        fail("make_msi: the package code was not rewritten")
    endif()
endfunction()
# The package code names the package's content: a hash of the package with the code blanked. Two packages that
# differ in anything get different codes; the same content gets the same one.
set_summary("{00000000-0000-0000-0000-000000000000}")
file(SHA256 "${part}" content)
string(UUID package_code NAMESPACE "${product_uuid}" NAME "${content}" TYPE SHA1 UPPER)
set_summary("{${package_code}}")
file(RENAME "${part}" "${OUTPUT}")
file(SIZE "${OUTPUT}" size)
message(STATUS "make_msi: ${OUTPUT} (${size} bytes)")
