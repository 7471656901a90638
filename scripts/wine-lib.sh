# Sourced by the Windows scripts: a private Wine prefix under /tmp, made fresh, and removed with its wineserver.

export WINEDEBUG=-all
export WINEARCH=win64
# Keeps Wine from writing menu entries and file associations for the prefix into the real home.
export WINEDLLOVERRIDES="winemenubuilder.exe=d${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
WINE=""
WINESERVER=""

find_wine()
{
    local candidate
    for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)" "$(command -v wine || true)"; do
        if [ -n "$candidate" ] && [ -x "$candidate" ]; then
            WINE="$candidate"
            break
        fi
    done
    for candidate in /usr/lib/wine/wineserver64 /usr/lib/wine/wineserver "$(command -v wineserver || true)"; do
        if [ -n "$candidate" ] && [ -x "$candidate" ]; then
            WINESERVER="$candidate"
            break
        fi
    done
    if [ -z "$WINE" ] || [ -z "$WINESERVER" ]; then
        echo "wine: no wine64 or wineserver found (apt-get install wine wine64)" >&2
        return 1
    fi
}

# make_prefix null|x11: a fresh prefix; "null" is Wine's graphics driver that needs no X server at all.
make_prefix()
{
    local graphics="$1"
    find_wine
    WINEPREFIX="$(mktemp -d /tmp/talvane-wine.XXXXXX)"
    export WINEPREFIX
    echo "wine: making a fresh prefix in $WINEPREFIX"
    # Without a window manager Wine waits for one each time a window hides; Managed=N stops that.
    "$WINE" wineboot -i >/dev/null 2>&1
    "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
    # Debian's Wine looks for its own fonts (package fonts-wine) only in the prefix's Fonts folder; without
    # Marlett the title bar's buttons show as letters.
    if [ -f /usr/share/wine/fonts/marlett.ttf ]; then
        cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
    else
        echo "wine: no /usr/share/wine/fonts/marlett.ttf (apt-get install fonts-wine)" >&2
    fi
    if [ "$graphics" = null ]; then
        "$WINE" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
    fi
    "$WINESERVER" -w
}

# The prefix's wineserver and services kept up until the prefix is removed, so that no program (nor a test
# listing with its short time limit) waits for them to start.
keep_server_up()
{
    "$WINESERVER" -p
    "$WINE" reg query 'HKCU\Software\Wine' >/dev/null
}

# set_dpi DPI: the prefix's DPI, as winecfg sets it. Wine 8 reads it as each program starts, Wine 10 once per
# wineserver session: the server is restarted (and kept up again) so that the next program gets it on both.
set_dpi()
{
    "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null
    "$WINESERVER" -k 2>/dev/null || true
    "$WINESERVER" -w
    keep_server_up
}

remove_prefix()
{
    [ -n "${WINEPREFIX:-}" ] || return 0
    case "$WINEPREFIX" in
        /tmp/talvane-wine.*) ;;
        *) echo "wine: not removing $WINEPREFIX" >&2; return 0 ;;
    esac
    "$WINESERVER" -k 2>/dev/null || true
    "$WINESERVER" -w 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    unset WINEPREFIX
}
