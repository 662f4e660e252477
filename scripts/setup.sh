#!/usr/bin/env bash
# Installs the Debian packages Lexora needs. Quick when they are already
# there: apt runs only for what is missing.
# Usage: bash scripts/setup.sh [run|package|test]
#   run      building and running the program only
#   package  that, and making the Debian package (scripts/package.sh)
#   test     everything the tests use (the default)
set -euo pipefail

run_packages=(
  build-essential cmake pkg-config
  nlohmann-json3-dev libsqlite3-dev libssl-dev libasio-dev libcurl4-openssl-dev zlib1g-dev
  libwebkit2gtk-4.1-dev
  libcairo2-dev libfreetype-dev libglib2.0-dev libjpeg62-turbo-dev libwebp-dev librsvg2-dev
  libqrencode-dev fonts-roboto-unhinted libzip-dev libpugixml-dev
)
package_packages=(dpkg-dev librsvg2-bin)
test_packages=(
  libgtest-dev libbenchmark-dev
  poppler-utils libreoffice-calc-nogui libreoffice-writer-nogui python3-cryptography
  chromium zbar-tools python3-icalendar
  desktop-file-utils appstream lintian xvfb x11-utils libgtk-3-bin clang
)

case "${1:-test}" in
  run) packages=("${run_packages[@]}") ;;
  package) packages=("${run_packages[@]}" "${package_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${package_packages[@]}" "${test_packages[@]}") ;;
  *)
    echo "Usage : bash scripts/setup.sh [run|package|test]" >&2
    exit 2
    ;;
esac

source "$(dirname "${BASH_SOURCE[0]}")/node_version.sh"
source "$(dirname "${BASH_SOURCE[0]}")/as_root.sh"

apt_updated=false
apt_update() {
  if ! $apt_updated; then
    as_root apt-get update -qq
    apt_updated=true
  fi
}

# Node.js first: a machine that cannot build the interface stops here, before
# the long installs.
install_node=false
if command -v node >/dev/null 2>&1; then
  current="$(node --version)"
  node_fits "$current" ||
    fail "Node.js $current est trop ancien pour construire l'interface (Vite demande 20.19 ou plus récent). $node_advice"
  command -v npm >/dev/null 2>&1 ||
    fail "Node.js $current est installé sans npm, qui construit l'interface. Installez npm avec ce Node.js, puis relancez ce script."
else
  apt_update
  candidate="$(apt-cache policy nodejs | awk '/Candidate:/ { print $2 }')"
  node_fits "$candidate" ||
    fail "Node.js est absent, et le paquet nodejs proposé par apt (${candidate:-aucun}) est trop ancien pour construire l'interface. $node_advice"
  install_node=true
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if $install_node; then missing+=(nodejs); fi

if ((${#missing[@]})); then
  echo "Installation des paquets : ${missing[*]}"
  apt_update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi

# Debian ships npm apart from nodejs; other sources bundle it.
if ! command -v npm >/dev/null 2>&1; then
  echo "Installation des paquets : npm"
  apt_update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq npm
fi
