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

# build <preset> [target]...: configures on first use, then builds.
build() {
    local preset=$1 folder=$root/build/$1
    shift
    if [[ ! -f $folder/build.ninja ]]; then
        mkdir -p "$folder"
        quietly "$folder/configure.log" cmake -S "$root" --preset "$preset" ||
            fail "CMake could not configure the $preset build: see $folder/configure.log."
    fi
    ninja -C "$folder" -j "${VORN_JOBS:-$(default_jobs)}" "$@" >&2 || fail "the $preset build failed: see above."
}

# One compiler for each core, as far as memory goes: JUCE's largest files take over a gigabyte each.
default_jobs() {
    awk -v cores="$(nproc)" '/^MemTotal/ { jobs = int($2 / 1500000); print jobs < 1 ? 1 : jobs < cores ? jobs : cores }' \
        /proc/meminfo
}

link_products() {
    local products=release/src/app/VORN_artefacts/Release
    ln -sfn "$products/VST3/VORN.vst3" "$root/build/VORN.vst3"
    ln -sfn "$products/Standalone/VORN" "$root/build/VORN"
}
