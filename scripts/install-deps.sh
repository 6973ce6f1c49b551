#!/usr/bin/env bash
# Installs the Debian packages one group of tasks needs:
#
#   install-deps.sh game    building and playing the game (what `make run` needs)
#   install-deps.sh test    the game's packages and the tests' (`make test`)
#   install-deps.sh bench   the game's packages and the benchmarks' (`make bench`)
#
# Only what is missing is installed; a machine that has everything is left alone. As root
# the script runs apt-get itself, otherwise through sudo; with neither it names the missing
# packages and the command that installs them, and fails.
set -euo pipefail

# The compiler, the build tools, the window (freeglut, OpenGL, Xlib), the sound (SDL2), the
# picture and sound decoders (stb), the encoder the asset maker writes the theme with
# (libvorbis) and the font the game's text is converted from (unifont).
game=(
  g++ cmake make pkg-config
  libglut-dev libgl-dev libx11-dev
  libsdl2-dev libstb-dev libvorbis-dev
  unifont
)
# An X server without a screen, xdotool that drives it and the X tools that look at its
# windows (xdpyinfo, xprop, xwininfo).
x_tools=(xvfb xdotool x11-utils)
# GoogleTest, and the screenshot tools of the window tests (xwd, convert).
test=(googletest libgtest-dev libgmock-dev "${x_tools[@]}" x11-apps imagemagick)
# The key presses an X benchmark sends through the XTest extension.
bench=("${x_tools[@]}" libxtst-dev)

group=${1:-}
case "$group" in
  game) packages=("${game[@]}") ;;
  test) packages=("${game[@]}" "${test[@]}") ;;
  bench) packages=("${game[@]}" "${bench[@]}") ;;
  *)
    echo "usage: $0 game|test|bench" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

install=(apt-get install -y -q --no-install-recommends "${missing[@]}")

# Debian's sudo resets the environment, so the setting that keeps apt-get from asking
# questions goes on sudo's command line.
if [ "$(id -u)" -eq 0 ]; then
  run=(env DEBIAN_FRONTEND=noninteractive)
elif command -v sudo >/dev/null && { sudo -n true 2>/dev/null || { [ -t 0 ] && sudo -v; }; }; then
  run=(sudo DEBIAN_FRONTEND=noninteractive)
else
  echo "install-deps: not root and no usable sudo; these packages are missing:" >&2
  echo "  ${missing[*]}" >&2
  echo "install-deps: install them as root with:" >&2
  echo "  apt-get update && ${install[*]}" >&2
  exit 1
fi
echo "install-deps: installing ${missing[*]}"
"${run[@]}" apt-get update -q
"${run[@]}" "${install[@]}"
