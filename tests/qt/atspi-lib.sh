# Sourced by the AT-SPI tests after xvfb-lib.sh: an accessibility bus of the test's own on the display's session
# bus (start_xvfb's), stopped by its PID. Sets A11Y_BUS_ADDRESS for the client alone.

A11Y_LAUNCHER_PID=""
A11Y_BUS_PID=""
A11Y_REGISTRY_PID=""
A11Y_BUS_ADDRESS=""

# The launcher is started here rather than activated, so that its PID is known; org.a11y.Bus.GetAddress is then
# asked on the session bus as any client asks it.
start_a11y_bus()
{
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    A11Y_LAUNCHER_PID=$!
    local tries=50 reply
    while [ "$tries" -gt 0 ]; do
        reply="$(gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
            --method org.a11y.Bus.GetAddress 2>/dev/null)" && break
        sleep 0.1
        tries=$((tries - 1))
    done
    A11Y_BUS_ADDRESS="$(sed -n "s/^('\(.*\)',)$/\1/p" <<<"$reply")"
    [ -n "$A11Y_BUS_ADDRESS" ] || { echo "no accessibility bus: $reply" >&2; return 1; }
    A11Y_BUS_PID="$(a11y_bus_pid org.freedesktop.DBus)"
}

# The PID of the process that owns NAME on the accessibility bus (the bus itself for org.freedesktop.DBus).
a11y_bus_pid()
{
    gdbus call --address "$A11Y_BUS_ADDRESS" --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.GetConnectionUnixProcessID "$1" 2>/dev/null | sed -n 's/^(uint32 \([0-9]*\),)$/\1/p'
}

# The registry daemon is started by the accessibility bus when the program first asks for it.
note_registry_pid()
{
    A11Y_REGISTRY_PID="$(a11y_bus_pid org.a11y.atspi.Registry)"
}

stop_buses()
{
    [ -n "$A11Y_BUS_ADDRESS" ] && [ -z "$A11Y_REGISTRY_PID" ] && note_registry_pid
    # Each while its parent still runs, so that no PID can have passed to another process yet.
    stop_pid "$A11Y_REGISTRY_PID"
    stop_pid "$A11Y_BUS_PID"
    stop_pid "$A11Y_LAUNCHER_PID"
    A11Y_REGISTRY_PID="" A11Y_LAUNCHER_PID="" A11Y_BUS_PID="" A11Y_BUS_ADDRESS=""
}
