# The official CycloneDX JSON schemas, as the CycloneDX library of the npm registry ships them,
# fetched once with the machine's npm through its configured registry and checked against the
# integrity the registry published for that release. Kept inside the Debian 13 root, where the
# checks that read them run, at /opt/shatterwick/cyclonedx-schema.
# Needs scripts/lib/debian13-root.sh.

cyclonedx_library=@cyclonedx/cyclonedx-library@10.5.1
cyclonedx_integrity=sha512-qI9SP3s0OmEaRdNbdcvwJ3POKXtKX8EJJdmUqhil2TrUNA3xN20Yc8sM73LcnzRHfiFcJVEY0WOmfNj9ZktesA==
cyclonedx_schema_in_root=/opt/shatterwick/cyclonedx-schema

# Run outside the root, after ensure_debian13_root.
ensure_cyclonedx_schema() {
    local target
    target=$(debian13_root_dir)$cyclonedx_schema_in_root
    [ "$(cat "$target/.integrity" 2> /dev/null)" = "$cyclonedx_integrity" ] && return 0
    command -v npm > /dev/null || scripts/lib/install-deps.sh npm > /dev/null
    local work
    work=$(mktemp -d)
    (cd "$work" && npm pack --silent "$cyclonedx_library" > /dev/null)
    local tarball
    tarball=$(ls "$work"/*.tgz)
    local integrity
    integrity=sha512-$(python3 -c 'import base64, hashlib, sys
print(base64.b64encode(hashlib.sha512(open(sys.argv[1], "rb").read()).digest()).decode())' "$tarball")
    if [ "$integrity" != "$cyclonedx_integrity" ]; then
        echo "cyclonedx-schema.sh: $cyclonedx_library is not the release it should be ($integrity)" >&2
        rm -rf "$work"
        return 1
    fi
    tar -xzf "$tarball" -C "$work" package/res/schema package/LICENSE
    rm -rf "$target"
    mkdir -p "$target"
    cp "$work"/package/res/schema/*.schema.json "$work/package/LICENSE" "$target/"
    echo "$cyclonedx_integrity" > "$target/.integrity"
    rm -rf "$work"
}
