#!/bin/bash
# Three movements typed in the program are undone with Ctrl+Z back to the book as it was
# opened; after Save, Close and Open, Ctrl+Y brings them back. Runs the built program in
# a virtual display with a window manager, as a desktop would:
#   xvfb-run -a -s "-screen 0 1280x800x24" tests/e2e/undo_across_sessions.sh build
set -euo pipefail

build=$(realpath "${1:-build}")
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"

openbox >/dev/null 2>&1 &
sleep 1

book="$work/book.tmk"
cat > "$work/book.json" <<'JSON'
{"categories": [{"CatNum": 1, "Category": "food"}, {"CatNum": 2, "Category": "rent"}],
 "movements": [{"Date": "2024-03-01", "CatNum": 2, "Eispraxi": null, "Pliromi": 400.0,
                "Perigrafi": "march"}]}
JSON
"$build/tamisko-tool" create "$work/book.json" "$book" --force

movements() { "$build/tamisko-tool" dump "$book" | /usr/bin/python3 -c \
    'import json,sys; print(len(json.load(sys.stdin)["movements"]))'; }

# Waits until the saved book holds that many movements (at most 30 s).
expect_movements() {
    for _ in $(seq 300); do
        [[ "$(movements)" == "$1" ]] && return 0
        sleep 0.1
    done
    echo "expected $1 movements, the book holds $(movements)" >&2
    exit 1
}

start() {
    "$build/tamisko" "$book" &
    program=$!
    window=$(xdotool search --sync --name "Οι ταμίσκες μου - book" | head -1)
    xdotool windowactivate --sync "$window"
    sleep 1
}

close() {
    xdotool key --clearmodifiers alt+F4
    wait "$program"
}

keys() { xdotool key --delay 150 --clearmodifiers "$@"; sleep 0.5; }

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

start
movement 12 bread
movement 3 milk
movement 45 power
keys ctrl+s
expect_movements 4
keys ctrl+z ctrl+z ctrl+z
keys ctrl+s
expect_movements 1
close

start
keys ctrl+y ctrl+y ctrl+y
keys ctrl+s
expect_movements 4
close

"$build/tamisko-tool" history "$book"
echo "undo across sessions: passed"
