#!/usr/bin/env bash
# Checks the Debian package made by scripts/package.sh on this machine:
# lintian (errors fail), desktop-file-validate and appstreamcli on its files;
# then installs it with apt-get, runs the installed program, opens it from its
# desktop entry under Xvfb, installs a later version over a store the first
# one made, and removes it. The program only ever works on a throw-away data
# folder. A lexora already installed is replaced, and removed at the end.
# Usage: bash tests/package/install_test.sh lexora_<version>_<arch>.deb
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../../scripts/as_root.sh"
source "$here/wait_for.sh"

package="$(realpath "$1")"
work="$(mktemp -d)"
export LEXORA_DATA_DIR="$work/donnees"
serve_pid=""

apt_get() {
  as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y -qq "$@"
}
cleanup() {
  if [ -n "$serve_pid" ]; then kill "$serve_pid" 2>/dev/null || true; fi
  if dpkg-query -W -f='${Status}' lexora 2>/dev/null | grep -q "ok installed"; then
    apt_get remove lexora >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

step() { echo "-- $*"; }

installed_version() { dpkg-query -W -f='${Version}' lexora; }
# The SHA-256 of every file of the data folder, into file $1.
data_digests() { (cd "$LEXORA_DATA_DIR" && find . -type f -print0 | sort -z | xargs -0 sha256sum) >"$1"; }

step "lintian"
lintian --fail-on error --tag-display-limit 0 "$package"

step "Entrée de menu et métadonnées AppStream"
dpkg-deb -x "$package" "$work/contenu"
desktop-file-validate "$work/contenu/usr/share/applications/com.talmor.lexora.desktop"
appstreamcli validate --no-net "$work/contenu/usr/share/metainfo/com.talmor.lexora.metainfo.xml"
version="$(dpkg-deb -f "$package" Version)"

step "Installation de la version $version"
# Over whatever lexora a former run left, even of the same version.
apt_get install --reinstall --allow-downgrades "$package"
[ "$(installed_version)" = "$version" ] || fail "Version installée : $(installed_version), attendue $version"
printed="$(/usr/bin/lexora --version)"
[ "$printed" = "TALMOR Lexora Pro $version" ] || fail "lexora --version affiche « $printed »"

step "lexora --serve installé sert sa page"
lexora --serve >"$work/serve.out" 2>&1 &
serve_pid=$!
wait_for "adresse de lexora --serve" grep -q '^http://127\.0\.0\.1:[0-9]*/' "$work/serve.out"
address="$(grep -o '^http://127\.0\.0\.1:[0-9]*/' "$work/serve.out" | head -1)"
curl -fsS --max-time 10 "$address" >"$work/page.html"
grep -q '<title>TALMOR Lexora Pro</title>' "$work/page.html" || fail "Page servie inattendue"
kill -INT "$serve_pid"
wait "$serve_pid" || true
serve_pid=""

step "La fenêtre ouverte depuis l'entrée de menu (gtk-launch, Xvfb)"
xvfb-run -a -s "-screen 0 1280x860x24" bash "$here/open_from_menu.sh"

step "Mise à jour par-dessus une base de la version installée"
lexora charger-exemples
lexora verifier-journal
lexora echeances --jours 366 >"$work/echeances-avant"
data_digests "$work/donnees-avant"

# The next version: the same program under a later package version.
next="$version+essai1"
dpkg-deb -R "$package" "$work/suivante"
sed -i "s/^Version: .*/Version: $next/" "$work/suivante/DEBIAN/control"
dpkg-deb --root-owner-group -Zxz --build "$work/suivante" "$work/lexora_${next}_amd64.deb" >/dev/null
apt_get install "$work/lexora_${next}_amd64.deb"
[ "$(installed_version)" = "$next" ] || fail "Version installée : $(installed_version), attendue $next"

data_digests "$work/donnees-apres"
diff "$work/donnees-avant" "$work/donnees-apres" || fail "L'installation a modifié le dossier des données"
lexora verifier-journal
lexora echeances --jours 366 >"$work/echeances-apres"
diff "$work/echeances-avant" "$work/echeances-apres" || fail "Les échéances ont changé après la mise à jour"

step "Désinstallation"
data_digests "$work/donnees-installee"
apt_get remove lexora
[ ! -e /usr/bin/lexora ] || fail "/usr/bin/lexora reste après la désinstallation"
data_digests "$work/donnees-retrait"
diff "$work/donnees-installee" "$work/donnees-retrait" || fail "La désinstallation a modifié le dossier des données"
echo "Paquet vérifié : $package"
