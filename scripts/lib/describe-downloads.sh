# What describes the downloads of dist/, written the same way by scripts/package.sh and by
# scripts/attach-signatures.sh, so that the signer's and anyone's attached downloads match.
# Sourced; needs scripts/lib/cyclonedx-schema.sh. Run from the clone's top folder.

# In the Debian 13 root, once the downloads of version $2 are in the folder $1: the bill of
# materials, checked against the schema, and SHA256SUMS.
describe_downloads() {
    local folder=$1 version=$2
    python3 -B scripts/lib/bill_of_materials.py "$folder" "$SHATTERWICK_WINDOWS_QT" "$version" \
        build/windows-cross/third-party-components.json
    python3 -B scripts/lib/check_bill_of_materials.py "$folder/shatterwick-$version.cdx.json" "$folder" \
        "$cyclonedx_schema_in_root"
    (cd "$folder" && sha256sum -- * > SHA256SUMS)
}

# On the machine, given SHATTERWICK_RELEASE_URL, after SHA256SUMS: the winget and Scoop manifests
# of the downloads in the folder $1, in $1/manifests, checked. They name the downloads' sums
# themselves, so SHA256SUMS does not name them. Without an address, nothing.
write_release_manifests() {
    local folder=$1
    [ -n "${SHATTERWICK_RELEASE_URL:-}" ] || return 0
    echo "== the winget and Scoop manifests =="
    [ -f build/default/CMakeCache.txt ] || cmake --preset default > /dev/null
    local version date
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' build/default/CMakeCache.txt)
    date=$(sed -n 's/^SHATTERWICK_RELEASE_DATE:[A-Z]*=//p' build/default/CMakeCache.txt)
    python3 -B scripts/lib/write_manifests.py "$folder" "$folder/manifests" "$SHATTERWICK_RELEASE_URL" "$version" "$date"
    /usr/bin/python3 -B scripts/lib/check_manifests.py "$folder/manifests" "$folder" "$SHATTERWICK_RELEASE_URL" \
        "$version" "$date"
}
