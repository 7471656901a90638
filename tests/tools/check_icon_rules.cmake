# Feeds the icon tool pictures that break one rule each and checks that it refuses every one with the reason,
# and still accepts a picture that keeps to all of them.
#   cmake -DTOOL=<talvane_xpm_to_png> -DWORK=<scratch dir> -P tests/tools/check_icon_rules.cmake

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# An XPM of SIZE x SIZE whose first row is FIRST_ROW (padded with the first colour key) and whose other rows
# are that colour; COLOURS is a list of "key colour" entries.
function(write_xpm path size first_row)
    set(colours ${ARGN})
    list(LENGTH colours count)
    list(GET colours 0 first)
    string(SUBSTRING "${first}" 0 1 fill)
    string(REPEAT "${fill}" ${size} plain)
    string(LENGTH "${first_row}" used)
    math(EXPR pad "${size} - ${used}")
    string(REPEAT "${fill}" ${pad} tail)
    set(text "/* XPM */\nstatic const char* const x[] = {\n\"${size} ${size} ${count} 1\",\n")
    foreach(c IN LISTS colours)
        string(APPEND text "\"${c}\",\n")
    endforeach()
    string(APPEND text "\"${first_row}${tail}\",\n")
    math(EXPR rest "${size} - 1")
    foreach(i RANGE 1 ${rest})
        string(APPEND text "\"${plain}\",\n")
    endforeach()
    string(APPEND text "};\n")
    file(WRITE ${path} "${text}")
endfunction()

set(sixteen "a c #000000" "b c #800000" "d c #008000" "e c #808000" "f c #000080" "g c #800080" "h c #008080"
    "i c #C0C0C0" "j c #808080" "k c #FF0000" "l c #00FF00" "m c #FFFF00" "n c #0000FF" "o c #FF00FF"
    "p c #00FFFF")

write_xpm(${WORK}/good.xpm 32 " abdefghijklmnop" "  c None" ${sixteen})
write_xpm(${WORK}/small.xpm 16 " a" "  c None" "a c #000000")
write_xpm(${WORK}/opaque.xpm 32 "ab" "a c #000000" "b c #FFFFFF")
write_xpm(${WORK}/off_palette.xpm 32 " q" "  c None" "q c #123456")
write_xpm(${WORK}/seventeen.xpm 32 " abdefghijklmnopq" "  c None" ${sixteen} "q c #FFFFFF")
string(ASCII 1 2 255 127 control)
file(WRITE ${WORK}/garbage.xpm "${control} not a picture")
file(READ ${WORK}/good.xpm good)
string(SUBSTRING "${good}" 0 200 truncated)
file(WRITE ${WORK}/truncated.xpm "${truncated}")

# name | expected exit code | text the refusal must contain
set(cases
    "good|0|"
    "small|1|is 16 x 16 pixels, not 32 x 32"
    "opaque|1|has no transparent pixel"
    "off_palette|1|outside the 16-colour palette"
    "seventeen|1|uses 17 colours, more than 16"
    "garbage|1|cannot read as XPM"
    "truncated|1|cannot read as XPM")

set(failed 0)
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 want_rc)
    list(LENGTH fields n)
    set(want_text "")
    if(n GREATER 2)
        list(GET fields 2 want_text)
    endif()
    execute_process(COMMAND ${TOOL} ${WORK}/${name}.xpm ${WORK}/${name}.png RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc STREQUAL want_rc)
        message(SEND_ERROR "${name}: exit ${rc}, expected ${want_rc} (${err})")
        set(failed 1)
    elseif(want_text AND NOT err MATCHES "${want_text}")
        message(SEND_ERROR "${name}: refused with '${err}', expected '${want_text}'")
        set(failed 1)
    elseif(want_rc STREQUAL "0" AND NOT EXISTS ${WORK}/${name}.png)
        message(SEND_ERROR "${name}: accepted but no PNG written")
        set(failed 1)
    elseif(NOT want_rc STREQUAL "0" AND EXISTS ${WORK}/${name}.png)
        message(SEND_ERROR "${name}: refused but a PNG was written anyway")
        set(failed 1)
    else()
        message(STATUS "${name}: ok")
    endif()
endforeach()
if(failed)
    message(FATAL_ERROR "icon tool checks failed")
endif()
