#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Quick when they
# are already there: apt runs only for what is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  nlohmann-json3-dev libsqlite3-dev libssl-dev libasio-dev
  libwebkit2gtk-4.1-dev
  libgtest-dev libbenchmark-dev
  fonts-roboto-unhinted
  chromium
)
# The interface is built with npm; a Node.js already on the machine will do.
if ! command -v node >/dev/null 2>&1; then
  packages+=(nodejs npm)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]})); then
  echo "Installation des paquets : ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
