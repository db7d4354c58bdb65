# Helpers for fetching a Debian source package from where this machine's own packages come from.
# Sourced by scripts/build-windows-qt.sh and by its tests; defines functions only.

# Writes, into the folder $1, a deb-src entry for every deb entry of the apt sources: the one-line
# files (sources.list and sources.list.d/*.list) and the deb822 files (sources.list.d/*.sources),
# with the same URIs, suites, components and options. A mirror or a proxy in the machine's apt
# configuration therefore serves the source too. $2 and $3 name the source list and the parts
# folder; by default, the ones apt itself reads.
deb_src_entries() {
    local destination=$1 source_list=${2:-} source_parts=${3:-}
    if [ -z "$source_list" ] || [ -z "$source_parts" ]; then
        local SOURCELIST SOURCEPARTS
        eval "$(apt-config shell SOURCELIST Dir::Etc::sourcelist/f SOURCEPARTS Dir::Etc::sourceparts/d)"
        source_list=${source_list:-$SOURCELIST}
        source_parts=${source_parts:-$SOURCEPARTS}
    fi
    mkdir -p "$destination"
    local count=0 file name
    for file in "$source_list" "$source_parts"/*.list; do
        [ -f "$file" ] || continue
        count=$((count + 1))
        # "deb [options] uri suite components" becomes "deb-src [options] uri suite components".
        sed -n -E 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$file" > "$destination/$count-$(basename "$file" .list).list"
    done
    for file in "$source_parts"/*.sources; do
        [ -f "$file" ] || continue
        count=$((count + 1))
        name=$destination/$count-$(basename "$file")
        # A stanza whose types name deb gets "Types: deb-src"; any other stanza is left out.
        awk '
            function flush() { if (stanza != "" && wanted) printf "%s\n", stanza; stanza = ""; wanted = 0 }
            /^#/ { next }
            /^[[:space:]]*$/ { flush(); next }
            tolower($1) == "types:" {
                for (i = 2; i <= NF; i++) if ($i == "deb") wanted = 1
                stanza = stanza "Types: deb-src\n"; next
            }
            { stanza = stanza $0 "\n" }
            END { flush() }
        ' "$file" > "$name"
    done
}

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

# Tells whether the patch file $1 is a security fix: named after a CVE, or naming one in its header
# (the text before the first file it changes).
is_security_patch() {
    case "$(basename "$1")" in
        [cC][vV][eE]-*) return 0 ;;
    esac
    sed '/^--- /q' "$1" | grep -qiE 'CVE-[0-9]{4}-[0-9]+'
}
