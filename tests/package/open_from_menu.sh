#!/usr/bin/env bash
# Under a display (xvfb-run): opens lexora from its installed desktop entry
# with gtk-launch, as the applications menu does, checks that the window
# titled "TALMOR Lexora Pro" belongs to /usr/bin/lexora and carries the
# entry's id as its class, then closes it through its process id.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/wait_for.sh"

window_id() { xwininfo -root -tree | awk '/"TALMOR Lexora Pro"/ { print $1; exit }'; }
has_window() { [ -n "$(window_id)" ]; }

gtk-launch com.talmor.lexora
wait_for "fenêtre TALMOR Lexora Pro" has_window
window="$(window_id)"
pid="$(xprop -id "$window" _NET_WM_PID | awk '{ print $NF }')"
if [ "$(readlink "/proc/$pid/exe")" != /usr/bin/lexora ]; then
  echo "La fenêtre n'est pas celle de /usr/bin/lexora." >&2
  exit 1
fi
if ! xprop -id "$window" WM_CLASS | grep -q '"com.talmor.lexora"'; then
  echo "La classe de la fenêtre ne nomme pas l'entrée com.talmor.lexora." >&2
  exit 1
fi
kill "$pid"
gone() { ! kill -0 "$pid" 2>/dev/null; }
wait_for "fermeture de la fenêtre" gone
