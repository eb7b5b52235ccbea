#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
set -euo pipefail
. "$(dirname "$0")/packages.sh"
run_as_clone_owner
# xvfb, libx11-dev and openbox: close requests and minimising are tested on a real X server
# under a real window manager; x11-xserver-utils gives xrandr, which makes two monitors of one.
# libxtst-dev and qt6-gtk-platformtheme: File > Save is typed into with real keys, in Qt's own
# file dialog and in GTK's, as a GNOME desktop gives it.
# fonts-wine: a Tahoma with the widths the key captions were laid out for.
packages=(build-essential cmake ninja-build qt6-base-dev libgl-dev libportmidi-dev
          libgtest-dev libgmock-dev libbenchmark-dev
          xvfb libx11-dev openbox x11-xserver-utils libxtst-dev qt6-gtk-platformtheme fonts-wine)
install_missing "${packages[@]}"
