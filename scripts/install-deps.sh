#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the editor need.
# Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(
  # build tools
  cmake ninja-build g++ ccache pkg-config lld
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # platform layer
  libegl-dev libgl-dev libgl1-mesa-dri libegl-mesa0
  glslang-dev glslang-tools libspirv-cross-c-shared-dev spirv-cross
  qt6-base-dev qt6-svg-dev qt6-qpa-plugins
  # the toolkit's own texts (standard dialogs and buttons) in the interface language
  qt6-translations-l10n
  # the C library's messages (a file error's reason) in the interface language
  libc-l10n
  libharfbuzz-dev libfreetype-dev libfontconfig-dev
  libsdl2-dev
  libavcodec-dev libavformat-dev libswscale-dev
  libzip-dev libglm-dev
  libluajit-5.1-2 liblua5.1-0 luajit libluajit-5.1-dev
  libboost-math-dev
  # a session bus of each test's own (tests/isolate.sh: the daemon and its session configuration),
  # and the bus a desktop starts for its display
  dbus dbus-daemon dbus-session-bus-common dbus-x11
  # display, screenshots and outside tools used by tests
  libx11-dev libxext-dev xvfb xdotool x11-utils imagemagick ffmpeg sox xclip librsvg2-bin
  python3 python3-fonttools python3-numpy python3-scipy
  locales-all fontconfig fonts-noto-cjk fonts-dejavu-core
  # the model loader's outside reader and its benchmark baseline
  python3-pywavefront libtinyobjloader-dev
  # text drawing: the colour emoji font and FreeType for the reference rendering
  fonts-noto-color-emoji python3-freetype
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
