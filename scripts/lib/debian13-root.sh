# A Debian 13 (trixie) root, made with debootstrap from the machine's own package sources and kept
# in the cache folder, for what needs Debian 13's tools: the Windows side (Qt 6.8's host tools,
# MinGW-w64, Wine, NSIS; their versions in docs/building-and-testing.md) and the Linux build on
# Debian 13. Inside it, the clone is always at
# /src/shatterwick and Qt for Windows under /opt/shatterwick, whoever builds and wherever the root
# and the clone lie, so that no builder's own paths reach what is built there.
# Sourced by the scripts; defines functions and the variables below. Needs root (or sudo).

debian13_suite=trixie
root_mount_point=/src/shatterwick
root_marker=/etc/shatterwick-debian13-root
debian13_root_entry=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/enter-debian13-root.sh

inside_debian13_root() {
    [ -f "$root_marker" ]
}

# The cache folder: SHATTERWICK_CACHE, else the system's cache for root and the user's for others.
shatterwick_cache() {
    if [ -n "${SHATTERWICK_CACHE:-}" ]; then
        echo "$SHATTERWICK_CACHE"
    elif [ "$(id -u)" -eq 0 ]; then
        echo /var/cache/shatterwick
    else
        echo "${XDG_CACHE_HOME:-$HOME/.cache}/shatterwick"
    fi
}

debian13_root_dir() {
    echo "$(shatterwick_cache)/debian13-root"
}

# Prints, for the one-line and deb822 apt sources $1 and $2 (by default the machine's), the
# entries of the Debian release $3 rewritten for the release $4, as deb and deb-src stanzas:
# "bookworm", "bookworm-updates" and "bookworm-security" become "trixie", "trixie-updates" and
# "trixie-security", with the same URIs, components and keys. Other archives are left out.
release_entries() {
    local source_list=$1 source_parts=$2 from=$3 to=$4 file
    for file in "$source_list" "$source_parts"/*.list; do
        [ -f "$file" ] || continue
        awk -v from="$from" -v to="$to" '
            $1 != "deb" { next }
            {
                options = ""; i = 2
                if ($2 ~ /^\[/) { while ($i !~ /\]$/) { options = options " " $i; i++ } options = options " " $i; i++ }
                uri = $i; suite = $(i + 1); components = ""
                for (j = i + 2; j <= NF; j++) components = components " " $j
                if (suite != from && suite != from "-updates" && suite != from "-security") next
                sub("^" from, to, suite)
                printf "Types: deb deb-src\nURIs: %s\nSuites: %s\nComponents:%s\n", uri, suite, components
                if (match(options, /signed-by=[^] ]+/))
                    printf "Signed-By: %s\n", substr(options, RSTART + 10, RLENGTH - 10)
                printf "\n"
            }' "$file"
    done
    for file in "$source_parts"/*.sources; do
        [ -f "$file" ] || continue
        awk -v from="$from" -v to="$to" '
            function flush() {
                if (stanza != "" && wanted && suites != "" && enabled)
                    printf "Types: deb deb-src\n%sSuites:%s\n\n", stanza, suites
                stanza = ""; suites = ""; wanted = 0; enabled = 1
            }
            BEGIN { enabled = 1 }
            /^#/ { next }
            /^[[:space:]]*$/ { flush(); next }
            tolower($1) == "types:" { for (i = 2; i <= NF; i++) if ($i == "deb") wanted = 1; next }
            tolower($1) == "enabled:" { if (tolower($2) == "no") enabled = 0; next }
            tolower($1) == "suites:" {
                for (i = 2; i <= NF; i++)
                    if ($i == from || $i == from "-updates" || $i == from "-security") {
                        suite = $i; sub("^" from, to, suite); suites = suites " " suite
                    }
                next
            }
            { stanza = stanza $0 "\n" }
            END { flush() }
        ' "$file"
    done
}

# The root's sources, derived from the machine's: the release the machine runs, rewritten for trixie.
machine_release_entries() {
    local SOURCELIST SOURCEPARTS codename
    eval "$(apt-config shell SOURCELIST Dir::Etc::sourcelist/f SOURCEPARTS Dir::Etc::sourceparts/d)"
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [ -n "$codename" ] || { echo "Debian 13 root: the machine names no release codename" >&2; return 1; }
    if [ "$codename" = "$debian13_suite" ]; then
        release_entries "$SOURCELIST" "$SOURCEPARTS" "$codename" "$codename"
    else
        release_entries "$SOURCELIST" "$SOURCEPARTS" "$codename" "$debian13_suite"
    fi
}

as_root_user() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Runs the command "$@" in the root as root, with the clone $SHATTERWICK_CLONE (by default the
# current folder) at /src/shatterwick and its working folder there. The root's builds have a build
# folder of their own, build/debian13 of the clone, seen in the root as build/: the presets work
# unchanged there and never meet the machine's own builds. The mounts (/proc, /dev/pts, a /dev/shm,
# the clone) are private to the command and go with it (enter-debian13-root.sh). Passes on only
# the variables that the builds read, and the umask.
in_debian13_root() {
    local clone=${SHATTERWICK_CLONE:-$PWD}
    local passed=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root
        "TERM=${TERM:-dumb}" "LC_ALL=${LC_ALL:-C.UTF-8}" DEBIAN_FRONTEND=noninteractive)
    local name
    for name in CI SOURCE_DATE_EPOCH TZ; do
        [ -n "${!name:-}" ] && passed+=("$name=${!name}")
    done
    as_root_user unshare --mount --propagation private -- "$debian13_root_entry" \
        "$(debian13_root_dir)" "$clone" "$root_mount_point" "$(umask)" "${passed[@]}" "$@"
}

# Starts the calling script again inside the root, with the same arguments, and ends it there
# with the status of that run; inside the root it returns at once. A script calls it near its top,
# after its cd to the clone:   run_inside_debian13_root "$@"
run_inside_debian13_root() {
    inside_debian13_root && return 0
    local script status=0
    script=$(realpath --relative-to="$PWD" "$0")
    ensure_debian13_root
    in_debian13_root "$script" "$@" || status=$?
    exit $status
}

# Makes the root where there is none, and brings it up to date on every use.
# Once per script: a script that ensures it before it runs itself again inside needs no second update.
ensure_debian13_root() {
    [ -n "${debian13_root_ensured:-}" ] && return 0
    local root mirror entries
    root=$(debian13_root_dir)
    entries=$(machine_release_entries)
    if [ ! -f "$root/.complete" ]; then
        "$(dirname "${BASH_SOURCE[0]}")/install-deps.sh" debootstrap >&2
        mirror=$(awk '/^URIs:/ { uri = $2 } /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == "'"$debian13_suite"'") { print uri; exit } }' <<< "$entries")
        [ -n "$mirror" ] || { echo "Debian 13 root: the package sources name no Debian archive" >&2; return 1; }
        echo "Debian 13 root: making it in $root from $mirror" >&2
        # Under the usual umask whatever the builder's: under 077 the root's own / and the folders
        # that debootstrap makes would be closed to every user but root.
        (
            umask 022
            as_root_user rm -rf "$root"
            as_root_user mkdir -p "$root"
            as_root_user debootstrap --variant=minbase "$debian13_suite" "$root" "$mirror" >&2
            as_root_user touch "$root$root_marker" "$root/.complete"
        )
    fi
    # The root asks the machine's own package sources, with the machine's own settings of how to
    # reach them (proxies, and the like).
    as_root_user sh -c 'cat > "$1/etc/apt/sources.list.d/debian.sources"; rm -f "$1/etc/apt/sources.list"' \
        sh "$root" <<< "$entries"
    { apt-config dump | grep -E '^Acquire::((https?|ftp)::Proxy|Check-Valid-Until|Check-Date)' || true; } |
        as_root_user sh -c 'cat > "$1/etc/apt/apt.conf.d/50machine"' sh "$root"
    echo "Debian 13 root: bringing it up to date" >&2
    in_debian13_root sh -c 'apt-get -q update && apt-get -q -y upgrade' >&2
    debian13_root_ensured=1
}
