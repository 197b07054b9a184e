#!/bin/bash
# Three movements typed in the program are undone with Ctrl+Z back to the book as it was
# opened; after Save, Close and Open, Ctrl+Y brings them back. Runs the built program in
# a virtual display with a window manager, as a desktop would:
#   xvfb-run -a -s "-screen 0 1280x800x24" tests/e2e/undo_across_sessions.sh build
set -euo pipefail

source "$(dirname "$0")/session.sh" "$@"

movements() { "$build/tamisko-tool" dump "$book" | /usr/bin/python3 -c \
    'import json,sys; print(len(json.load(sys.stdin)["movements"]))'; }

# Waits until the saved book holds that many movements (at most 30 s).
expect_movements() {
    for _ in $(seq 300); do
        [[ "$(movements)" == "$1" ]] && return 0
        sleep 0.1
    done
    fail "expected $1 movements, the book holds $(movements)"
}

close() {
    xdotool key --clearmodifiers alt+F4
    wait "$program"
}

# A payment in "food": F10, the category, Enter past the receipt, the amount, the
# description, Enter and OK to "Να καταχωρηθεί η εγγραφή;".
movement() {
    keys F10
    xdotool type --delay 100 "food"
    keys Return Return
    xdotool type --delay 100 "$1"
    keys Return
    xdotool type --delay 100 "$2"
    keys Return
    keys Return
}

start "$book"
movement 12 bread
movement 3 milk
movement 45 power
keys ctrl+s
expect_movements 4
keys ctrl+z ctrl+z ctrl+z
keys ctrl+s
expect_movements 1
close

start "$book"
keys ctrl+y ctrl+y ctrl+y
keys ctrl+s
expect_movements 4
close

"$build/tamisko-tool" history "$book"
echo "undo across sessions: passed"
