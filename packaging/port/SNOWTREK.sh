#!/bin/bash
# SNOWTREK as a port on an ARM Linux handheld: this script beside the snowtrek/
# folder in the firmware's ports folder. With a port manager's helper scripts
# (PortMaster's control.txt) it takes the device's controls, architecture and
# finish step from them; without them it works all the same. The device's own
# SDL 2 is used; libmikmod comes with the port. The best score and whatever
# else the game keeps go to snowtrek/conf/ (the kept runs, best.snowtrek-replay
# and last.snowtrek-replay in conf/snowtrek/, are copied from there to a
# computer to be sent to a leaderboard with `snowtrek --submit`), and
# everything the game says to snowtrek/log.txt. Without working sound the game
# plays silently and says so in the log.

here=$(cd "$(dirname "$0")" && pwd)
GAMEDIR=$here/snowtrek

# The port manager's helpers, where a firmware keeps them.
for folder in /opt/system/Tools/PortMaster /opt/tools/PortMaster "${XDG_DATA_HOME:-$HOME/.local/share}/PortMaster" \
    /roms/ports/PortMaster; do
    if [ -f "$folder/control.txt" ]; then
        controlfolder=$folder
        break
    fi
done
if [ -n "${controlfolder:-}" ]; then
    # shellcheck disable=SC1091
    source "$controlfolder/control.txt"
    [ -f "$controlfolder/mod_${CFW_NAME:-}.txt" ] && source "$controlfolder/mod_${CFW_NAME}.txt"
    get_controls
fi

# The game for this CPU: the helpers' name for it, or the kernel's.
if [ -z "${DEVICE_ARCH:-}" ]; then
    case $(uname -m) in
        aarch64 | arm64) DEVICE_ARCH=aarch64 ;;
        armv7* | armv8l | armhf) DEVICE_ARCH=armhf ;;
        *) DEVICE_ARCH=$(uname -m) ;;
    esac
fi

cd "$GAMEDIR" || exit 1
: >"$GAMEDIR/log.txt"
exec > >(tee -a "$GAMEDIR/log.txt") 2>&1
echo "SNOWTREK port: $DEVICE_ARCH, helpers ${controlfolder:-none}"

game=./snowtrek.$DEVICE_ARCH
if [ ! -x "$game" ]; then
    echo "no game for $DEVICE_ARCH in $GAMEDIR (there are: $(cd "$GAMEDIR" && ls snowtrek.* | tr '\n' ' '))"
    exit 1
fi

mkdir -p "$GAMEDIR/conf"
export XDG_DATA_HOME=$GAMEDIR/conf
export LD_LIBRARY_PATH=$GAMEDIR/libs.$DEVICE_ARCH${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
# The pad's layout as the port manager knows this device.
[ -n "${sdl_controllerconfig:-}" ] && export SDL_GAMECONTROLLERCONFIG=$sdl_controllerconfig

# The port manager's key daemon ends the game on its hotkey; the game reads
# the pad itself.
if [ -n "${GPTOKEYB:-}" ]; then
    $GPTOKEYB "snowtrek.$DEVICE_ARCH" &
fi
command -v pm_platform_helper >/dev/null && pm_platform_helper "$GAMEDIR/snowtrek.$DEVICE_ARCH"
# From a terminal: SNOWTREK.sh --daily plays today's run, --race FILE... races runs.
"$game" "$@"
status=$?
echo "SNOWTREK ended with status $status"

if command -v pm_finish >/dev/null; then
    pm_finish
fi
exit $status
