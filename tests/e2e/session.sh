# The session the end-to-end scripts share, sourced by them with the build folder as its
# argument: a scratch home with its own settings, data and state, openbox as the window
# manager, a small book in "$book", and the commands to start, stop and type into the
# built program.

build=$(realpath "${1:-build}")
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"

# A window mapped while openbox is still starting can stay unmapped: go on once openbox runs
# the command it is given after its start-up.
openbox --startup "touch $work/wm-ready" >/dev/null 2>&1 &
timeout 30 bash -c 'until [[ -e "$0" ]]; do sleep 0.1; done' "$work/wm-ready" ||
    { echo "FAILED: the window manager did not start" >&2; exit 1; }

book="$work/book.tmk"
cat > "$work/book.json" <<'JSON'
{"categories": [{"CatNum": 1, "Category": "food"}, {"CatNum": 2, "Category": "rent"}],
 "movements": [{"Date": "2024-03-01", "CatNum": 2, "Eispraxi": null, "Pliromi": 400.0,
                "Perigrafi": "march"}]}
JSON
"$build/tamisko-tool" create "$work/book.json" "$book" --force >/dev/null

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

# The window of the program whose title holds the text, within 20 s.
window_named() { timeout 20 xdotool search --sync --all --pid "$program" --name "$1" | head -1; }

# Starts the program with these arguments and activates its window.
start() {
    "$build/tamisko" "$@" &
    program=$!
    window=$(window_named "Οι ταμίσκες μου")
    [[ -n "$window" ]] || fail "the program's window did not appear"
    xdotool windowactivate --sync "$window"
    sleep 1
}

# Ends the program and waits until it is gone: a search while its windows are being
# destroyed can meet one that no longer exists, which aborts xdotool.
stop() {
    kill "$program"
    wait "$program" 2>/dev/null || true
}

keys() { xdotool key --delay 150 --clearmodifiers "$@"; sleep 0.5; }
