#!/bin/bash
# Installs the Debian packages the build and the tests need, and only those
# that are missing. Runs apt-get as root, through sudo otherwise.
set -euo pipefail

packages=(
    cmake
    ninja-build
    g++
    lld
    make
    pkg-config
    googletest
    libgtest-dev
    libgmock-dev
    libbenchmark-dev
    libdw-dev
    zlib1g-dev
    libdeflate-dev
    python3
    libsdl2-dev
    libgl-dev
    libegl-dev
    libegl1
    libegl-mesa0
    libgl1-mesa-dri
    xvfb
    xauth
    xfonts-base
    # A desktop to play the game on by hand: a window manager and a way to
    # type into the game's window.
    twm
    xdotool
    libx11-dev
    libfreetype-dev
    libfontconfig-dev
    libjpeg-dev
    libfaudio-dev
    libbullet-dev
    libenet-dev
    fonts-dejavu-core
    fonts-liberation2
    clang-14
    libclang-rt-14-dev
)

# One query for every package: a query per package took a second on an idle
# machine and ten on a busy one. A package dpkg does not know is missing.
declare -A installed=()
while read -r package status; do
    if [ "$status" = ii ]; then
        installed[$package]=1
    fi
done < <(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for package in "${packages[@]}"; do
    if [ -z "${installed[$package]:-}" ]; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    sudo=()
else
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
