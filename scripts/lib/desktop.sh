# Sourced by the measurement scripts: a virtual desktop with a tray.
# The caller keeps its temporary folder in $work and the processes to end in the array pids.

# Xvfb on a free display (exported as DISPLAY), openbox and the standalone tray trayer.
start_desktop() {
    exec 3<> "$work/display"
    Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n1 "$work/display")"
    openbox >"$work/openbox.log" 2>&1 &
    pids+=($!)
    sleep 1
    trayer --edge bottom --align right --widthtype request --height 24 --SetDockType true \
        >"$work/trayer.log" 2>&1 &
    pids+=($!)
    sleep 1
}
