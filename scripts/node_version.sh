# Sourced by setup.sh. The interface's tools (Vite and its bundler) declare
# Node.js "^20.19.0 || >=22.12.0"; Debian 12's own nodejs is 18.

node_advice="Installez Node.js 22 (ou 20.19 au moins), par exemple depuis https://nodejs.org/ ou le dépôt NodeSource, puis relancez ce script."

# True when a version text (v20.19.2, 22.12.0, or apt's 18.19.0+dfsg-6~deb12u2)
# is in that range.
node_fits() {
  local version="${1#v}" major minor
  version="${version#*:}"
  IFS=. read -r major minor _ <<<"$version"
  major="${major//[^0-9]/}"
  minor="${minor//[^0-9]/}"
  [[ -n "$major" && -n "$minor" ]] || return 1
  ((major > 22 || (major == 22 && minor >= 12) || (major == 20 && minor >= 19)))
}
