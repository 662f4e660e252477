#!/usr/bin/env bash
# The set-up script's Node.js check: the version rule, and a machine with an
# old Node.js stopped at once with what to install.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$root/scripts/node_version.sh"

failures=0
expect() {
  local version="$1" wanted="$2" got=no
  if node_fits "$version"; then got=yes; fi
  if [ "$got" != "$wanted" ]; then
    echo "node_fits '$version': $got, attendu $wanted" >&2
    failures=$((failures + 1))
  fi
}
expect v18.19.0 no
expect 18.19.0+dfsg-6~deb12u2 no
expect v20.18.3 no
expect v20.19.0 yes
expect v21.7.3 no
expect v22.11.0 no
expect v22.12.0 yes
expect 22.12.0-1nodesource1 yes
expect v24.0.0 yes
expect "" no
expect "(none)" no

# A Node.js 18 first on the PATH: setup.sh stops before apt with advice.
fake="$(mktemp -d)"
trap 'rm -rf "$fake"' EXIT
printf '#!/bin/sh\necho v18.19.0\n' >"$fake/node"
chmod +x "$fake/node"
status=0
output="$(PATH="$fake:$PATH" bash "$root/scripts/setup.sh" 2>&1)" || status=$?
if [ "$status" -ne 1 ] || [[ "$output" != "Node.js v18.19.0 est trop ancien"*"Installez Node.js 22"* ]]; then
  echo "setup.sh avec Node.js 18 : code $status, sortie : $output" >&2
  failures=$((failures + 1))
fi

exit $((failures > 0))
