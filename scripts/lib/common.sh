# Shared by the scripts beside this folder. Sourced, not run.

set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Third-party code lives here, for every clone. cmake/Dependencies.cmake looks in the same place.
cache=${VORN_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/vorn}

say() { printf '%s\n' "$*" >&2; }

fail() {
    say "error: $*"
    exit 1
}

# quietly <log> <command>...: keeps a command's output in a log, and shows its end only if it fails.
quietly() {
    local log=$1
    shift
    "$@" >>"$log" 2>&1 </dev/null || {
        tail -n 20 "$log" >&2
        return 1
    }
}
