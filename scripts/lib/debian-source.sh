# Fetches source packages of any Debian suite. Sourced, not run.

debian_mirror() {
    apt-get indextargets --format '$(REPO_URI)' 'Label: Debian' 'Identifier: Packages' | sed -n 1p
}

# fetch_debian_source <folder> <suite> <package> [apt-get option]...
#
# Downloads into <folder>, from this machine's own mirror and checked against Debian's archive keyring. apt is given
# its own lists, status and cache there, so the system's are untouched and no root is needed.
fetch_debian_source() {
    local folder=$1 suite=$2 package=$3 mirror
    shift 3
    mirror=$(debian_mirror)
    [[ $mirror ]] || fail "apt knows no Debian mirror: run 'sudo apt-get update', then try again."

    local state=$folder/apt-$suite
    mkdir -p "$state"/{lists/partial,cache/archives/partial,parts}
    touch "$state/status"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $suite main" >"$state/sources.list"
    local private=(
        -o Dir::Etc::SourceList="$state/sources.list" -o Dir::Etc::SourceParts="$state/parts"
        -o Dir::State::Lists="$state/lists" -o Dir::State::Status="$state/status" -o Dir::Cache="$state/cache"
    )
    apt-get "${private[@]}" update --error-on=any &&
        (cd "$folder" && apt-get "${private[@]}" source --only-source --download-only "$@" "$package")
}
