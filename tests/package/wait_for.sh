# Sourced by the package tests. `wait_for WHAT COMMAND...` runs the command
# every tenth of a second until it succeeds, and fails naming WHAT after 60 s.
wait_for() {
  local what="$1"
  shift
  local deadline=$((SECONDS + 60))
  until "$@"; do
    ((SECONDS < deadline)) || {
      echo "Délai dépassé : $what" >&2
      return 1
    }
    sleep 0.1
  done
}
