# Sourced by scripts/test-wayland.sh: the program under a private headless mutter and KWin, each at scale 1 and 2.
# Checked from outside: the program's protocol log (WAYLAND_DEBUG), mutter's RemoteDesktop and DisplayConfig and
# KWin's scripting over their session buses, and screenshots of KWin's output on Xvfb.
# TALVANE_WAYLAND_SCALES (default "1 2") picks the scales.

mutter_input() { /usr/bin/python3 "$root/scripts/mutter-remote.py" input "$@"; }
keys_help_about() { mutter_input key:Alt_L+h 'until:xdg_popup@[0-9]+\.configure' key:b sleep:300; }

# mutter_origin LOG [TITLE]: sets ORIGIN_X and ORIGIN_Y, where mutter put the window's surface (the main
# window's by default), from the pointer's place in it at a few points of the screen.
mutter_origin()
{
    local log="$1" main point from s x y
    main="$(surface "$log" "${2:-$main_title}")"
    for point in 300,300 200,200 640,512 900,700; do
        from="$(mark "$log")"
        mutter_input "move:$point" sleep:200
        read -r s x y <<<"$(wlog pointer "$log" "$from")"
        if [ "$s" = "$main" ]; then
            ORIGIN_X=$((${point%,*} - x))
            ORIGIN_Y=$((${point#*,} - y))
            return 0
        fi
    done
    return 1
}

# expect_activated WHAT LOG FROM TITLE OTHER: mutter's last configure of TITLE after line FROM carries a state
# (activated: the only one a fixed, unmaximised window can have) and that of OTHER none. A RemoteDesktop session
# that only moves and clicks makes no keyboard, so the keyboard's enter does not tell.
expect_activated()
{
    local what="$1" log="$2" from="$3" title="$4" other="$5" states other_states
    settle eval '[ "$(wlog configures "$log" "$title" "$from" | tail -n 1 | cut -d" " -f2)" -ge 1 ] 2>/dev/null'
    states="$(wlog configures "$log" "$title" "$from" | tail -n 1 | cut -d' ' -f2)"
    other_states="$(wlog configures "$log" "$other" "$from" | tail -n 1 | cut -d' ' -f2)"
    if [ "${states:-0}" -ge 1 ] && [ "${other_states:-0}" = 0 ]; then
        echo "test-wayland: $what: '$title' activated"
    else
        fail "$what: '$title' configured with ${states:-no} states, '$other' with ${other_states:-no} states"
    fi
}

# mutter_main_point LOG: sets MAIN_X and MAIN_Y, a point of the screen where the main window is not covered by
# the About box.
mutter_main_point()
{
    local log="$1" main point from s
    main="$(surface "$log" "$main_title")"
    for point in 10,120 10,330 480,350 250,60; do
        from="$(mark "$log")"
        MAIN_X=$((ORIGIN_X + ${point%,*}))
        MAIN_Y=$((ORIGIN_Y + ${point#*,}))
        mutter_input "move:$MAIN_X,$MAIN_Y" sleep:200
        read -r s _ <<<"$(wlog pointer "$log" "$from")"
        [ "$s" = "$main" ] && return 0
    done
    return 1
}

# mutter_centred LOG TITLE: the window is centred on the 1280x1024 logical screen, within 1 px, where mutter
# centres new windows (its center-new-windows setting, on by default in mutter 48): a client has no way to ask
# for a place, so elsewhere it is a skip.
mutter_centred()
{
    local log="$1" title="$2" setting width height want_x want_y
    setting="$(gsettings get org.gnome.mutter center-new-windows 2>/dev/null)"
    if [ "$setting" != true ]; then
        echo "test-wayland: SKIP mutter, '$title' centred: mutter centres no new window here" \
            "(center-new-windows ${setting:-unknown}), and a client cannot ask it to"
        return
    fi
    read -r width height <<<"$(wlog limits "$log" "$title" | cut -d' ' -f3 | tr x ' ')"
    want_x=$(((1280 - width) / 2))
    want_y=$(((1024 - height) / 2))
    if ! mutter_origin "$log" "$title"; then
        fail "mutter: '$title' is at none of the points tried, so not centred at $want_x,$want_y"
    elif [ "$((ORIGIN_X - want_x))" -ge -1 ] && [ "$((ORIGIN_X - want_x))" -le 1 ] &&
        [ "$((ORIGIN_Y - want_y))" -ge -1 ] && [ "$((ORIGIN_Y - want_y))" -le 1 ]; then
        echo "test-wayland: mutter, '$title' centred: ${width}x$height at $ORIGIN_X,$ORIGIN_Y"
    else
        fail "mutter: '$title' (${width}x$height) at $ORIGIN_X,$ORIGIN_Y, not centred at $want_x,$want_y"
    fi
}

# Help > About by keys, with the box open behind the main window and minimised, and by mouse.
mutter_activation()
{
    local log="$1" from ax ay popup px py pw ph x0="$ORIGIN_X" y0="$ORIGIN_Y"
    from="$(mark "$log")"
    keys_help_about
    check_limits "mutter" "$log" "$about_title"
    expect_focus "mutter, Help > About by keys, no box yet" "$log" "$from" "$about_title"
    mutter_centred "$log" "$about_title"
    ORIGIN_X="$x0"
    ORIGIN_Y="$y0"
    if ! mutter_main_point "$log"; then
        fail "mutter: the About box covers every point of the main window tried"
        return
    fi

    from="$(mark "$log")"
    mutter_input "move:$MAIN_X,$MAIN_Y" click sleep:500
    expect_activated "mutter, a click on the main window" "$log" "$from" "$main_title" "$about_title"
    from="$(mark "$log")"
    keys_help_about
    expect_focus "mutter, Help > About by keys, box open behind" "$log" "$from" "$about_title" &&
        expect_activation "mutter, by keys, box open behind" "$log" "$from"

    from="$(mark "$log")"
    mutter_input key:Super_L+h sleep:600
    if expect_focus "mutter, Super+H minimises the About box" "$log" "$from" "$main_title" >/dev/null 2>&1; then
        from="$(mark "$log")"
        keys_help_about
        expect_focus "mutter, Help > About by keys, box minimised" "$log" "$from" "$about_title" &&
            expect_activation "mutter, by keys, box minimised" "$log" "$from"
    else
        echo "test-wayland: SKIP mutter, minimised box: Super+H did not minimise it here"
    fi

    # The mouse: Help's title lies just above the place Qt asks for its menu (the anchor), and About is the
    # menu's one item, in the menu of the same place and size as when the keys opened it. All in one session
    # with a keyboard in it, as a desktop has: mutter takes an activation token only with a serial of the seat's
    # keyboard or pointer in the surface that asks, and the keyboard's enter into the main window, once the menu
    # has gone, is that serial.
    read -r ax ay _ <<<"$(wlog anchor "$log" 0)"
    read -r px py pw ph <<<"$(wlog popup "$log" 0)"
    mutter_input "move:$MAIN_X,$MAIN_Y" click sleep:500
    from="$(mark "$log")"
    mutter_input key:Escape "move:$((ORIGIN_X + ax + 10)),$((ORIGIN_Y + ay - 8))" click \
        'until:xdg_popup@[0-9]+\.configure' "move:$((ORIGIN_X + px + pw / 2)),$((ORIGIN_Y + py + ph / 2))" click \
        sleep:300
    [ -n "$(wlog popup "$log" "$from")" ] ||
        fail "mutter, Help > About by mouse: no menu at $((ax + 10)),$((ay - 8)) of the main window"
    expect_focus "mutter, Help > About by mouse, box open behind" "$log" "$from" "$about_title" &&
        expect_activation "mutter, by mouse, box open behind" "$log" "$from"
}

# Neither Qt's maximise button nor mutter's Super+Up leaves the main window maximised, moved or resized.
mutter_no_maximise()
{
    local log="$1" from width x0="$ORIGIN_X" y0="$ORIGIN_Y"
    width="$(wlog limits "$log" "$main_title" | cut -d' ' -f3 | cut -dx -f1)"
    # Qt's title bar: close, maximise and minimise buttons from the right, the maximise button's middle 41
    # pixels in from the right edge.
    from="$(mark "$log")"
    mutter_input "move:$((x0 + width - 41)),$((y0 + 15))" click sleep:800
    [ "$(wlog maximise "$log" "$main_title" "$from" | head -n 1)" = set_maximized ] ||
        echo "test-wayland: note: the click on Qt's maximise button sent no set_maximized"
    expect_fixed "mutter, Qt's maximise button" "$log" "$from"
    from="$(mark "$log")"
    mutter_input key:Super_L+Up sleep:800
    expect_fixed "mutter, Super+Up" "$log" "$from"
    if ! mutter_origin "$log"; then
        fail "mutter: the main window is no longer at $x0,$y0, nor at any point tried"
    elif [ "$ORIGIN_X,$ORIGIN_Y" = "$x0,$y0" ]; then
        echo "test-wayland: mutter: the main window stayed at $x0,$y0"
    else
        fail "mutter: the main window moved from $x0,$y0 to $ORIGIN_X,$ORIGIN_Y"
    fi
    ORIGIN_X="$x0"
    ORIGIN_Y="$y0"
}

# expect_scale WHAT LOG SCALE: the main window is drawn at the output's scale.
expect_scale()
{
    local got
    got="$(wlog scale "$2" "$main_title")"
    if [ "$got" = "$3" ]; then
        echo "test-wayland: $1: the main window drawn at scale $got"
    else
        fail "$1: the main window drawn at scale ${got:-unknown}, not $3"
    fi
}

for scale in ${TALVANE_WAYLAND_SCALES:-1 2}; do
    echo
    echo "== mutter, headless, scale $scale"
    if ! start_mutter "$scale"; then
        fail "mutter did not start at scale $scale"
        stop_compositor
        continue
    fi
    log="$work/mutter-$scale.log"
    if start_logged_program "$log"; then
        check_limits "mutter scale $scale" "$log" "$main_title"
        expect_scale "mutter scale $scale" "$log" "$scale"
        mutter_centred "$log" "$main_title"
        if mutter_origin "$log"; then
            echo "test-wayland: mutter placed the main window at $ORIGIN_X,$ORIGIN_Y"
            mutter_no_maximise "$log"
            mutter_activation "$log"
        else
            fail "mutter: the pointer found the main window nowhere"
        fi
    fi
    stop_program
    stop_compositor
done

# kwin_frame CAPTION: "X Y W H" of the window's frame as KWin has it.
kwin_frame()
{
    kwin_windows | grep -F "caption=\"$1\"" | sed -E 's/.* frame=([0-9-]+),([0-9-]+),([0-9]+)x([0-9]+) .*/\1 \2 \3 \4/'
}

# expect_kwin WHAT CAPTION PATTERN: KWin's line for the window matches the extended regular expression.
expect_kwin()
{
    local what="$1" caption="$2" pattern="$3" line
    settle eval 'kwin_windows | grep -F "caption=\"$caption\"" | grep -qE "$pattern"'
    line="$(kwin_windows | grep -F "caption=\"$caption\"")"
    if grep -qE "$pattern" <<<"$line"; then
        echo "test-wayland: $what: $line"
    else
        fail "$what: KWin has ${line:-no window '$caption'}"
    fi
}

kwin_keys_help_about()
{
    local from
    from="$(mark "$TALVANE_WAYLAND_LOG")"
    xdotool key alt+h
    wait_for "$TALVANE_WAYLAND_LOG" "$from" 'xdg_popup@[0-9]+\.configure'
    xdotool key b
    sleep 0.3
}

# What KWin itself says of the windows, and what the program asked of its plasma surfaces.
kwin_static()
{
    local what="$1" log="$2" about
    check_limits "$what" "$log" "$main_title"
    check_limits "$what" "$log" "$about_title"
    expect_kwin "$what, main window" "$main_title" 'skipTaskbar=false skipSwitcher=false maximizable=false'
    expect_kwin "$what, About box" "$about_title" 'skipTaskbar=true skipSwitcher=true maximizable=false'
    about="$(surface "$log" "$about_title")"
    local plasma
    plasma="$(wlog plasma "$log" "$about" | tr '\n' ' ')"
    echo "test-wayland: $what: the About box's plasma surface: $plasma"
    grep -q 'get_surface set_skip_taskbar(1) set_skip_switcher(1)' <<<"$plasma" ||
        fail "$what: the About box's plasma surface asks for '$plasma'"
    [ -z "$(wlog plasma "$log" "$(surface "$log" "$main_title")")" ] ||
        fail "$what: the main window has a plasma surface"
}

for scale in ${TALVANE_WAYLAND_SCALES:-1 2}; do
    echo
    echo "== KWin, virtual output, scale $scale"
    if ! start_kwin "$scale"; then
        fail "KWin did not start at scale $scale"
        stop_compositor
        continue
    fi
    log="$work/kwin-$scale.log"
    if start_logged_program "$log"; then
        check_limits "KWin scale $scale" "$log" "$main_title"
        expect_kwin "KWin scale $scale, main window" "$main_title" 'skipTaskbar=false skipSwitcher=false maximizable=false'
        expect_scale "KWin scale $scale" "$log" "$scale"
        echo "test-wayland: SKIP KWin scale $scale, the About box and input: --virtual takes no input (below on Xvfb)"
    fi
    stop_program
    stop_compositor
done

# kwin_click X Y [CLICK OPTION...]: a left click at X,Y of KWin's logical screen, which fills Xvfb's screen at
# KWin's scale.
kwin_click()
{
    local x="$1" y="$2"
    shift 2
    xdotool mousemove "$((x * KWIN_SCALE))" "$((y * KWIN_SCALE))" click "$@" 1
}

# KWin in a window on Xvfb takes input from xdotool; its output is the whole Xvfb screen, at 0,0.
kwin_input()
{
    local log="$1" fx fy fw fh width height border top ox oy from ax ay popup px py pw ph
    read -r fx fy fw fh <<<"$(kwin_frame "$main_title")"
    read -r width height <<<"$(wlog limits "$log" "$main_title" | cut -d' ' -f3 | tr x ' ')"
    border=$(((fw - width) / 2))
    top=$((fh - height - border))
    ox=$((fx + border))
    oy=$((fy + top))
    echo "test-wayland: KWin: main window frame $fw x $fh at $fx,$fy, client area at $ox,$oy"

    import -window root "png:$work/kwin-main.png" 2>/dev/null
    from="$(mark "$log")"
    kwin_keys_help_about
    expect_focus "KWin, Help > About by keys, no box yet" "$log" "$from" "$about_title"
    kwin_static "KWin on Xvfb" "$log"
    import -window root "png:$work/kwin-both.png" 2>/dev/null

    kwin_click "$((ox + 10))" "$((oy + 200))"
    sleep 0.5
    expect_kwin "KWin, a click on the main window" "$main_title" 'active=true'
    from="$(mark "$log")"
    kwin_keys_help_about
    expect_kwin "KWin, Help > About by keys, box open behind" "$about_title" 'minimized=false active=true'
    expect_activation "KWin, by keys, box open behind" "$log" "$from"

    kwin_script 'activeWindow().minimized = true;' >/dev/null
    expect_kwin "KWin, the About box minimised" "$about_title" 'minimized=true active=false'
    from="$(mark "$log")"
    kwin_keys_help_about
    expect_kwin "KWin, Help > About by keys, box minimised" "$about_title" 'minimized=false active=true'
    expect_activation "KWin, by keys, box minimised" "$log" "$from"

    read -r ax ay _ <<<"$(wlog anchor "$log" 0)"
    kwin_click "$((ox + 10))" "$((oy + 200))"
    sleep 0.5
    kwin_script 'activeWindow().minimized = false;' >/dev/null
    from="$(mark "$log")"
    kwin_click "$((ox + ax + 10))" "$((oy + ay - 8))"
    wait_for "$log" "$from" 'xdg_popup@[0-9]+\.configure'
    popup="$(wlog popup "$log" "$from")"
    if [ -n "$popup" ]; then
        read -r px py pw ph <<<"$popup"
        kwin_click "$((ox + px + pw / 2))" "$((oy + py + ph / 2))"
        sleep 0.8
        expect_kwin "KWin, Help > About by mouse, box open behind" "$about_title" 'minimized=false active=true'
        expect_activation "KWin, by mouse, box open behind" "$log" "$from"
    else
        fail "KWin, Help > About by mouse: no menu at $((ax + 10)),$((ay - 8)) of the main window"
    fi

    # KWin's own ways to maximise: a double click on the title bar and a request, as a task bar makes it.
    local before="$fx $fy $fw $fh"
    from="$(mark "$log")"
    kwin_click "$((fx + fw / 2))" "$((fy + top / 2))" --repeat 2 --delay 80
    sleep 0.5
    kwin_script "var l = windowList();
for (var i = 0; i < l.length; ++i) if (l[i].caption == \"$main_title\") l[i].setMaximize(true, true);" >/dev/null
    sleep 0.5
    expect_fixed "KWin, double click on the title bar and setMaximize" "$log" "$from"
    [ "$(kwin_frame "$main_title")" = "$before" ] ||
        fail "KWin: the main window's frame went from $before to $(kwin_frame "$main_title")"

    # The pictures of both windows for the README (docs/screenshots/kwin-wayland-*), cut from the screen.
    mkdir -p "$build/screenshots"
    read -r fx fy fw fh <<<"$(kwin_frame "$main_title")"
    local s="$KWIN_SCALE"
    convert "$work/kwin-main.png" -crop "$((fw * s))x$((fh * s))+$((fx * s))+$((fy * s))" +repage \
        "$build/screenshots/kwin-wayland-scale-$s-main-window.png"
    read -r fx fy fw fh <<<"$(kwin_frame "$about_title")"
    convert "$work/kwin-both.png" -crop "$((fw * s))x$((fh * s))+$((fx * s))+$((fy * s))" +repage \
        "$build/screenshots/kwin-wayland-scale-$s-about-box.png"
}

for KWIN_SCALE in ${TALVANE_WAYLAND_SCALES:-1 2}; do
    echo
    echo "== KWin on Xvfb (input through xdotool), scale $KWIN_SCALE"
    if start_kwin "$KWIN_SCALE" x11; then
        log="$work/kwin-xvfb-$KWIN_SCALE.log"
        if start_logged_program "$log"; then
            kwin_input "$log"
        fi
    else
        fail "KWin did not start on Xvfb at scale $KWIN_SCALE"
    fi
    stop_program
    stop_compositor
done
echo "test-wayland: SKIP screenshots under mutter: headless mutter has no screenshot interface without GNOME Shell"
