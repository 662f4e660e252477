# Sourced by the scripts that install Debian packages: `as_root COMMAND...`
# runs it as root, through sudo for another user; `fail TEXT` stops.

fail() {
  echo "$1" >&2
  exit 1
}

sudo_cmd=()
as_root() {
  if [ "$(id -u)" -ne 0 ] && [ ${#sudo_cmd[@]} -eq 0 ]; then
    command -v sudo >/dev/null 2>&1 ||
      fail "Droits d'administrateur nécessaires (root ou sudo) pour installer des paquets Debian."
    sudo_cmd=(sudo)
  fi
  "${sudo_cmd[@]}" "$@"
}
