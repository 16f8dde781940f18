#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent; uses sudo when
# not run as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git ccache
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libhpdf-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev libdeflate-dev
  libcli11-dev nlohmann-json3-dev libblkid-dev
  libtesseract-dev tesseract-ocr-eng tesseract-ocr-deu
  libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  libxcb1-dev x11proto-dev
  xvfb xauth x11-utils x11-xserver-utils xdotool xclip imagemagick iproute2 attr dbus-daemon
  dbus-bin libglib2.0-bin
  xdg-utils python3
  libcups2-dev cups cups-client printer-driver-cups-pdf poppler-utils qpdf
  help2man man-db desktop-file-utils appstream dpkg-dev file librsvg2-bin
  sway swaybg xwayland grim pipewire xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk
)
if [[ "${R57_WITH_CHECKS:-0}" == 1 ]]; then
  packages+=(clang-format clang-tidy)
fi
if [[ "${R57_WITH_BENCH_EXTRAS:-0}" == 1 ]]; then
  packages+=(libopencv-dev img2pdf hyperfine poppler-utils)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
