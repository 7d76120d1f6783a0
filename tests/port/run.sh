#!/usr/bin/env bash
# The handheld port as a player's device meets it (make port-test): the zip's
# layout file by file, then SNOWTREK.sh unpacked into a ports folder and run on
# this machine with the arm64 game under qemu-aarch64 (a wrapper in its place,
# as there is no binfmt handler here): once with stand-ins for the port
# manager's helper scripts, in a window under Xvfb, and once without them.
#   tests/port/run.sh PORT_OUT ARM64_BUILD      (PORT_OUT holds snowtrek-port.zip)
set -u
out=$(cd "${1:?port out dir}" && pwd)
build=$(cd "${2:?arm64 build}" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
zip=$out/snowtrek-port.zip
xvfb_screen=1280x1024
export SNOWTREK_EMULATOR="qemu-aarch64 -L $build/sysroot"
. "$root/tests/xvfb.sh"

# ---- the zip, file by file ----
want=$(
    echo SNOWTREK.sh
    for f in port.json README.md gameinfo.xml screenshot.png snowtrek.aarch64 snowtrek.armhf \
        libs.aarch64/libmikmod.so.3 libs.armhf/libmikmod.so.3 licenses/SNOWTREK-LICENSE.txt \
        licenses/libmikmod-COPYING.LIB.txt; do echo "snowtrek/$f"; done
    (cd "$root" && ls data | sed 's|^|snowtrek/data/|')
)
python3 - "$zip" "$root" <<'PY' >"$tmp/zipcheck" 2>"$tmp/zipproblems" || fail "the zip: $(cat "$tmp/zipproblems")"
import json, struct, sys, zipfile, xml.etree.ElementTree as ET
z = zipfile.ZipFile(sys.argv[1])
names = [i.filename for i in z.infolist()]
for n in names: print(n)
mode = {i.filename: i.external_attr >> 16 for i in z.infolist()}
problems = []
for n in ["SNOWTREK.sh", "snowtrek/snowtrek.aarch64", "snowtrek/snowtrek.armhf"]:
    if not mode.get(n, 0) & 0o111: problems.append(n + " is not executable")
# ELF machine: 183 AArch64, 40 ARM (hard-float: flag 0x400 in e_flags).
for n, machine in [("snowtrek/snowtrek.aarch64", 183), ("snowtrek/snowtrek.armhf", 40),
                   ("snowtrek/libs.aarch64/libmikmod.so.3", 183), ("snowtrek/libs.armhf/libmikmod.so.3", 40)]:
    head = z.read(n)[:64]
    if head[:4] != b"\x7fELF" or struct.unpack_from("<H", head, 18)[0] != machine:
        problems.append(n + " is not a program for machine %d" % machine)
    if machine == 40 and not struct.unpack_from("<I", head, 36)[0] & 0x400:
        problems.append(n + " is not hard-float")
port = json.loads(z.read("snowtrek/port.json"))
if port["name"] != "snowtrek-port.zip" or port["items"] != ["SNOWTREK.sh", "snowtrek"] \
        or sorted(port["attr"]["arch"]) != ["aarch64", "armhf"]:
    problems.append("port.json: %r" % port)
game = ET.fromstring(z.read("snowtrek/gameinfo.xml")).find("game")
if game.findtext("path") != "./SNOWTREK.sh" or game.findtext("name") != "SNOWTREK":
    problems.append("gameinfo.xml names another game")
png = z.read("snowtrek/screenshot.png")
if png[:8] != b"\x89PNG\r\n\x1a\n" or struct.unpack(">II", png[16:24]) != (640, 480):
    problems.append("screenshot.png is not 640 x 480")
if "| pause, go on | X or Y |" not in z.read("snowtrek/README.md").decode():
    problems.append("README.md has no controls table")
if "snowtrek/conf/snowtrek/" not in z.read("snowtrek/README.md").decode() or \
        "snowtrek --submit" not in z.read("snowtrek/README.md").decode():
    problems.append("README.md does not tell how to send a kept run from a computer")
for n in names:
    if n.startswith("snowtrek/data/") and z.read(n) != open(sys.argv[2] + "/data/" + n[14:], "rb").read():
        problems.append(n + " differs from data/")
if problems:
    print("\n".join(problems), file=sys.stderr)
    sys.exit(1)
PY
[ "$(grep -v '^ *$' "$tmp/zipcheck" | sort)" = "$(sort <<<"$want")" ] ||
    fail "the zip's files differ: $(diff <(sort <<<"$want") <(sort "$tmp/zipcheck") | grep '^[<>]' | tr '\n' ' ')"

# ---- unpacked into a ports folder; the arm64 game through the emulator ----
ports=$tmp/ports
mkdir -p "$ports"
unzip -q "$zip" -d "$ports"
gamedir=$ports/snowtrek
mv "$gamedir/snowtrek.aarch64" "$gamedir/snowtrek.aarch64.elf"
cat >"$gamedir/snowtrek.aarch64" <<WRAP
#!/bin/bash
# What the game was started with, then the game itself under qemu.
{ echo "XDG_DATA_HOME=\$XDG_DATA_HOME"; echo "LD_LIBRARY_PATH=\$LD_LIBRARY_PATH"
  echo "SDL_GAMECONTROLLERCONFIG=\${SDL_GAMECONTROLLERCONFIG:-}"; echo "pwd=\$PWD"; } >"$tmp/game-env"
echo \$\$ >"$tmp/game-pid"
exec $SNOWTREK_EMULATOR "\$(dirname "\$0")/snowtrek.aarch64.elf"
WRAP
chmod +x "$gamedir/snowtrek.aarch64"

# The port manager's helpers, as stand-ins that write down what was asked of them.
pm=$tmp/xdg/PortMaster
mkdir -p "$pm"
cat >"$pm/control.txt" <<PM
CFW_NAME=TestOS
DEVICE_ARCH=aarch64
directory=roms
GPTOKEYB="$pm/gptokeyb"
get_controls() { echo get_controls >>"$tmp/calls"; sdl_controllerconfig="03000000de2800000112000001000000,Test pad,a:b0,b:b1,"; }
pm_platform_helper() { echo "pm_platform_helper \$*" >>"$tmp/calls"; }
pm_finish() { echo pm_finish >>"$tmp/calls"; }
PM
printf '#!/bin/bash\necho "gptokeyb $*" >>"%s"\n' "$tmp/calls" >"$pm/gptokeyb"
chmod +x "$pm/gptokeyb"

mkdir -p "$gamedir/conf/snowtrek"
echo 1600 >"$gamedir/conf/snowtrek/best-score"
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy
# The port's libmikmod plays through ALSA; here its default device is ALSA's
# own null device, as there is no sound card.
echo 'pcm.!default { type null }' >"$tmp/alsa.conf"
export ALSA_CONFIG_PATH=$tmp/alsa.conf
XDG_DATA_HOME=$tmp/xdg bash "$ports/SNOWTREK.sh" >"$tmp/out" 2>&1 &
pid=$!
window_of
# Under the emulator the game takes a while from its window to its first frame.
for _ in $(seq 1 120); do
    [ "$(xdotool getwindowname "$wid")" = "SNOWTREK (best 001600)" ] && break
    sleep 0.5
done
expect_title "SNOWTREK (best 001600)"
expect_text story "${story_texts[@]}"
xdotool windowfocus --sync "$wid"
quit_with_escape

grep -qx "XDG_DATA_HOME=$gamedir/conf" "$tmp/game-env" || fail "the game keeps its files elsewhere: $(cat "$tmp/game-env")"
grep -qx "LD_LIBRARY_PATH=$gamedir/libs.aarch64" "$tmp/game-env" || fail "the port's libraries are not used: $(cat "$tmp/game-env")"
grep -qx "SDL_GAMECONTROLLERCONFIG=03000000de2800000112000001000000,Test pad,a:b0,b:b1," "$tmp/game-env" ||
    fail "the port manager's pad mapping does not reach the game"
grep -qx "pwd=$gamedir" "$tmp/game-env" || fail "the game is not started in its folder"
# The key daemon runs beside the game, so it may write down its start later.
calls=$(grep -v '^gptokeyb' "$tmp/calls" | tr '\n' ';')
[ "$calls" = "get_controls;pm_platform_helper $gamedir/snowtrek.aarch64;pm_finish;" ] ||
    fail "the helpers were called as: $calls"
grep -qx 'gptokeyb snowtrek.aarch64' "$tmp/calls" || fail "the key daemon was not started for the game"
grep -q '^data/santa.png [0-9]' "$gamedir/log.txt" || fail "log.txt lacks the game's start-up lines"
grep -q 'SNOWTREK ended with status 0' "$gamedir/log.txt" || fail "log.txt lacks the game's end"

# Without the helpers: the kernel names the CPU (a stand-in uname here), the
# files still go to conf/, which the game reads: a damaged score file is named
# in log.txt by its place there.
mkdir -p "$tmp/bin"
printf '#!/bin/sh\n[ "$1" = -m ] && echo aarch64 || exec /bin/uname "$@"\n' >"$tmp/bin/uname"
chmod +x "$tmp/bin/uname"
echo garbage >"$gamedir/conf/snowtrek/best-score"
rm -f "$tmp/calls" "$tmp/game-pid"
PATH=$tmp/bin:$PATH XDG_DATA_HOME=$tmp/empty SDL_VIDEODRIVER=dummy bash "$ports/SNOWTREK.sh" >"$tmp/out2" 2>&1 &
pid=$!
# The game reads the score once it has started; then SIGTERM ends it as a quit.
for _ in $(seq 1 300); do grep -q 'best score' "$gamedir/log.txt" 2>/dev/null && break; sleep 0.2; done
sleep 1
[ -f "$tmp/game-pid" ] && kill -TERM "$(cat "$tmp/game-pid")"
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "without helpers, the port ended with status $status: $(tail -3 "$gamedir/log.txt")"
[ ! -f "$tmp/calls" ] || fail "helpers were called without a port manager"
grep -q 'helpers none' "$gamedir/log.txt" || fail "log.txt: $(head -1 "$gamedir/log.txt")"
grep -q "best score $gamedir/conf/snowtrek/best-score: does not hold a score" "$gamedir/log.txt" ||
    fail "the game did not read its score from conf/: $(grep best "$gamedir/log.txt")"

[ "$fails" -eq 0 ] || { echo "$fails failed"; exit 1; }
echo "port: the zip's $(wc -l <<<"$want") files, the launcher with and without the port manager's helpers"
