#!/bin/bash
# The safety net as a user meets it, with the built program in a virtual display under a
# window manager: a movement typed but not posted is kept by Ctrl+S and by Alt+F4, a
# recovery copy is offered after the book changed on disk, an empty file is reported,
# and the tool refuses a book the program holds, also through a symbolic link.
#   xvfb-run -a -s "-screen 0 1280x800x24" tests/e2e/safety_net.sh build
set -euo pipefail

source "$(dirname "$0")/session.sh" "$@"

descriptions() { "$build/tamisko-tool" dump "$book" | /usr/bin/python3 -c \
    'import json,sys; print(" ".join(m["Perigrafi"] or "" for m in json.load(sys.stdin)["movements"]))'; }

# Waits until the saved book holds exactly these descriptions (at most 30 s).
expect_descriptions() {
    for _ in $(seq 300); do
        [[ "$(descriptions)" == "$1" ]] && return 0
        sleep 0.1
    done
    fail "expected the movements \"$1\", the book holds \"$(descriptions)\""
}

# A payment in "food" typed into the entry window, the description not yet confirmed.
type_movement() {
    keys F10
    xdotool type --delay 100 "food"
    keys Return Return
    xdotool type --delay 100 "$1"
    keys Return
    xdotool type --delay 100 "$2"
    sleep 0.5
}

# 1. Ctrl+S with a movement being typed asks "Να καταχωρηθεί η εγγραφή;": Yes posts it.
start "$book"
type_movement 12 bread
keys ctrl+s
keys Return
expect_descriptions "march bread"

# 2. Alt+F4 with a movement being typed asks the same, then whether to save.
type_movement 3 milk
keys alt+F4
keys Return
keys Return
timeout 20 tail --pid="$program" -f /dev/null || fail "the program did not close"
expect_descriptions "march bread milk"

# 3. The tool refuses the book the program holds, by its own name and by a symbolic link.
ln -s "$book" "$work/link.tmk"
start "$work/link.tmk"
printf 'Date;Description;Amount\n02/03/2024;tool;-5,00\n' >"$work/statement.csv"
for name in "$book" "$work/link.tmk"; do
    if "$build/tamisko-tool" import "$name" "$work/statement.csv" >/dev/null 2>"$work/tool.err"; then
        fail "the tool imported into $name while the program held it"
    fi
    echo "tool refused $(basename "$name"): $(head -1 "$work/tool.err")"
done
expect_descriptions "march bread milk"

# 4. A movement posted but not saved survives a crash in a recovery copy, which is offered
#    at the next start even though the book was written by the tool since.
type_movement 7 eggs
keys Return # the description, then Yes to "Να καταχωρηθεί η εγγραφή;"
keys Return
sleep 8 # the recovery copy is written a few seconds after the change
kill -9 "$program"
wait "$program" 2>/dev/null || true
"$build/tamisko-tool" import "$book" "$work/statement.csv" >/dev/null
expect_descriptions "march bread milk tool"
start "$book"
[[ -n "${SCREENSHOT:-}" ]] && import -window root "$SCREENSHOT"
question=$(timeout 20 xdotool search --sync --all --onlyvisible --pid "$program" --name "." |
    grep -vx "$window" | head -1 || true)
[[ -n "$question" ]] || fail "no recovery copy was offered"
echo "offered: $(xdotool getwindowname "$question")"
keys Return # Άνοιγμα: the copy opens as an unsaved document beside the book
copy=$(window_named "ανάκτηση")
[[ -n "$copy" ]] || fail "the recovery copy did not open"
echo "opened: $(xdotool getwindowname "$copy")"
stop

# 5. An empty file is reported, not opened in silence.
: >"$work/empty.tmk"
"$build/tamisko" "$work/empty.tmk" &
program=$!
problem=$(window_named "Πρόβλημα")
[[ -n "$problem" ]] || fail "an empty file was not reported"
[[ -n "${SCREENSHOT:-}" ]] && import -window root "${SCREENSHOT%.png}-empty.png"
stop

echo "safety net: passed"
