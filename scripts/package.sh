#!/usr/bin/env bash
# Makes the Debian package lexora_<version>_<architecture>.deb and prints its
# path as the last line.
# Usage: bash scripts/package.sh [--build DIR]
#   alone         builds the lexora program only, Release, in build-package/
#                 (or LEXORA_PACKAGE_BUILD_DIR)
#   --build DIR   packages the program already built in DIR, without building
#                 (scripts/test.sh hands over the build its tests used)
# The package is written into the build folder. Its version is the CMake
# project version, which `lexora --version` prints too.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

readonly maintainer="TALMOR <support@talmor.com>"
readonly icon_sizes=(16 24 32 48 64 128 256)

if (($# == 2)) && [ "$1" = --build ]; then
  build="$(cd "$2" && pwd)"
elif (($# == 0)); then
  build="${LEXORA_PACKAGE_BUILD_DIR:-$root/build-package}"
  bash "$root/scripts/setup.sh" package >&2
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DLEXORA_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)" --target lexora >&2
else
  echo "Usage : bash scripts/package.sh [--build DOSSIER]" >&2
  exit 2
fi

cache_value() {
  sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"
}
version="$(cache_value CMAKE_PROJECT_VERSION)"
release_date="$(cache_value LEXORA_RELEASE_DATE)"
architecture="$(dpkg --print-architecture)"
[ -n "$version" ] && [ -n "$release_date" ] || {
  echo "Version ou date de publication absente de $build/CMakeCache.txt." >&2
  exit 1
}

umask 022
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
staging="$work/lexora"
mkdir -m 0755 "$staging"

# The program stripped of its debugging data, and the files of packaging/.
cmake --install "$build" --prefix "$staging/usr" --strip >/dev/null
printed="$("$staging/usr/bin/lexora" --version)"
[ "${printed##* }" = "$version" ] || {
  echo "lexora --version affiche « $printed », le paquet est en version $version." >&2
  exit 1
}

for size in "${icon_sizes[@]}"; do
  folder="$staging/usr/share/icons/hicolor/${size}x${size}/apps"
  mkdir -p "$folder"
  rsvg-convert -w "$size" -h "$size" -o "$folder/com.talmor.lexora.png" \
    "$root/ui/public/logos/lexora.svg"
done

gzip -9n "$staging/usr/share/man/man1/lexora.1"
# A native package's changelog: this version's entry.
cat >"$staging/usr/share/doc/lexora/changelog" <<EOF
lexora ($version) stable; urgency=medium

  * TALMOR Lexora Pro $version.

 -- $maintainer  $(LC_ALL=C date -u -d "$release_date" -R)
EOF
gzip -9n "$staging/usr/share/doc/lexora/changelog"

# Depends: the packages of the shared libraries the program links.
mkdir -p "$work/shlibs/debian"
printf 'Source: lexora\n\nPackage: lexora\nArchitecture: any\n' >"$work/shlibs/debian/control"
depends="$(cd "$work/shlibs" && dpkg-shlibdeps -O -e"$staging/usr/bin/lexora" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')"
[ -n "$depends" ] || {
  echo "dpkg-shlibdeps n'a trouvé aucune dépendance pour lexora." >&2
  exit 1
}

mkdir -m 0755 "$staging/DEBIAN"
(cd "$staging" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$staging/DEBIAN/md5sums"
cat >"$staging/DEBIAN/control" <<EOF
Package: lexora
Version: $version
Architecture: $architecture
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$staging" | cut -f1)
Depends: $depends
Section: misc
Priority: optional
Homepage: https://www.talmor.com
Description: logiciel de bureau de l'avocat qui exerce seul
 TALMOR Lexora Pro tient les dossiers contentieux, le rôle des audiences et
 les délais de procédure, le registre des consultations, les conventions
 d'honoraires et les provisions, l'inventaire des conclusions, actes et
 pièces. Tout reste sur l'ordinateur, hors ligne ; chaque modification est
 scellée dans un journal d'audit chaîné SHA-256.
EOF

package="$build/lexora_${version}_${architecture}.deb"
dpkg-deb --root-owner-group -Zxz --build "$staging" "$package" >&2
echo "$package"
