# Helpers for building from a Debian source package: the check of its version and the tell of its
# security patches. Sourced by scripts/lib/build-windows-qt.sh and by its tests; defines functions only.

# Stops the build when the source of exactly the installed version ($1) is not among the versions
# the package sources offer (the rest of the arguments): the host tools must match the source.
require_source_version() {
    local installed=$1 version
    shift
    for version in "$@"; do
        [ "$version" = "$installed" ] && return 0
    done
    local offered=${1:-}
    {
        echo "Qt for Windows: qt6-base-dev $installed is installed, but the package sources offer the"
        echo "qt6-base source only as: ${*:-(none)}."
        if [ -n "$offered" ]; then
            echo "Bring them together with:"
            echo "    apt-get update && apt-get install qt6-base-dev=$offered qt6-base-dev-tools=$offered"
        fi
    } >&2
    return 1
}

# Tells whether the patch file $1 is a security fix: a CVE named anywhere in its file name or in its
# header (the text before the first file it changes), in any case.
is_security_patch() {
    basename "$1" | grep -qiE 'CVE-[0-9]{4}-[0-9]+' && return 0
    sed '/^--- /q' "$1" | grep -qiE 'CVE-[0-9]{4}-[0-9]+'
}
