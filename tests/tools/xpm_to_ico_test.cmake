# The build-host icon maker on pictures it must take, and on ones it must
# refuse with a message rather than make a broken icon of.
#   cmake -DTOOL=.../xpm_to_ico -DWORK=<scratch folder> -P xpm_to_ico_test.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# colour_lines and rows are lists; the last row is repeated up to `count` rows.
function(write_xpm name header colour_lines rows count)
    set(text "/* XPM */\nstatic const char* const picture[] = {\n\"${header}\",\n")
    foreach(line IN LISTS colour_lines)
        string(APPEND text "\"${line}\",\n")
    endforeach()
    list(LENGTH rows given)
    list(GET rows -1 last)
    foreach(i RANGE 1 ${count})
        if(i LESS_EQUAL given)
            math(EXPR at "${i} - 1")
            list(GET rows ${at} row)
        else()
            set(row "${last}")
        endif()
        string(APPEND text "\"${row}\",\n")
    endforeach()
    string(APPEND text "};\n")
    file(WRITE "${WORK}/${name}.xpm" "${text}")
endfunction()

# outcome: "icon", or a pattern that the refusal's message must match.
function(expect name outcome)
    execute_process(COMMAND "${TOOL}" "${WORK}/${name}.xpm" "${WORK}/${name}.ico"
                    RESULT_VARIABLE status ERROR_VARIABLE error OUTPUT_QUIET)
    if(outcome STREQUAL "icon")
        if(NOT status EQUAL 0)
            message(SEND_ERROR "${name}: refused: ${error}")
            return()
        endif()
        file(SIZE "${WORK}/${name}.ico" size)
        file(READ "${WORK}/${name}.ico" head LIMIT 22 HEX)
        # One image: 32x32, 16 colours, 1 plane, 4 bits, 744 bytes at offset 22.
        if(NOT size EQUAL 766 OR NOT head STREQUAL "0000010001002020100001000400e802000016000000")
            message(SEND_ERROR "${name}: not a 32x32 4-bit icon (${size} bytes, header ${head})")
        endif()
    elseif(status EQUAL 0)
        message(SEND_ERROR "${name}: taken, but should be refused (${outcome})")
    elseif(NOT error MATCHES "${outcome}")
        message(SEND_ERROR "${name}: refused with \"${error}\", not for \"${outcome}\"")
    endif()
endfunction()

# Sixteen colours, none of them black, each on two pixels of a row.
set(sixteen "")
set(row16 "")
foreach(key 0 1 2 3 4 5 6 7 8 9 a b c d e f)
    list(APPEND sixteen "${key} c #${key}${key}${key}${key}${key}1")
    string(APPEND row16 "${key}${key}")
endforeach()
string(SUBSTRING "${row16}" 2 30 row16_tail)

write_xpm(plain "32 32 3 1" "  c None;. c #000000;r c #FF0000" "  ..rr..rr..rr..rr..rr..rr..rr.." 32)
expect(plain icon)
# Sixteen colours fill the palette when nothing is transparent ...
write_xpm(sixteen_opaque "32 32 16 1" "${sixteen}" "${row16}" 32)
expect(sixteen_opaque icon)
# ... and leave no room for the black that transparent pixels need.
write_xpm(sixteen_and_none "32 32 17 1" "${sixteen};  c None" "  ${row16_tail};${row16}" 32)
expect(sixteen_and_none "more than 16 colours")
write_xpm(two_chars_a_pixel "32 32 2 2" "   c None;.. c #000080" "    ....    ....    ....    ....    ....    ....    ....    ...." 32)
expect(two_chars_a_pixel icon)

write_xpm(small "16 16 2 1" "  c None;. c #000000" "  ..  ..  ..  .." 16)
expect(small "must be 32x32")
write_xpm(short_rows "32 32 2 1" "  c None;. c #000000" "  ..  ..  " 32)
expect(short_rows "wrong length")
write_xpm(missing_rows "32 32 2 1" "  c None;. c #000000" "  ..  ..  ..  ..  ..  ..  ..  .." 20)
expect(missing_rows "truncated")
write_xpm(undeclared "32 32 2 1" "  c None;. c #000000" "  ..  ..  ..  ..  ..  ..  ..  .x" 32)
expect(undeclared "undeclared colour")
write_xpm(named_colour "32 32 2 1" "  c None;. c red" "  ..  ..  ..  ..  ..  ..  ..  .." 32)
expect(named_colour "unsupported colour")
file(WRITE "${WORK}/no_header.xpm" "/* XPM */\n")
expect(no_header "no XPM header")
expect(does_not_exist "cannot read")

file(REMOVE_RECURSE "${WORK}")
