#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those that are missing.
set -euo pipefail
. "$(dirname "$0")/packages.sh"
run_as_clone_owner
# xvfb, libx11-dev and openbox: close requests and minimising are tested on a real X server
# under a real window manager; x11-xserver-utils gives xrandr, which makes two monitors of one.
# libxtst-dev, qt6-gtk-platformtheme, qt6-xdgdesktopportal-platformtheme, the desktop portal
# with its GTK and KDE backends, and dbus-daemon for a session bus of the test's own: the file
# dialogs are typed into with real keys, Qt's own, GTK's as a GNOME desktop gives it, and the
# portal's as a KDE or Flatpak-style desktop gives them.
# fonts-wine: a Tahoma with the widths the key captions were laid out for.
packages=(build-essential cmake ninja-build qt6-base-dev libgl-dev libportmidi-dev
          libgtest-dev libgmock-dev libbenchmark-dev
          xvfb libx11-dev openbox x11-xserver-utils libxtst-dev qt6-gtk-platformtheme fonts-wine
          qt6-xdgdesktopportal-platformtheme xdg-desktop-portal xdg-desktop-portal-gtk
          xdg-desktop-portal-kde dbus-daemon)
install_missing "${packages[@]}"
