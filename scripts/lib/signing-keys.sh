# Hands the code-signing key and certificate of the environment (SHATTERWICK_SIGNING_KEY,
# SHATTERWICK_SIGNING_CERT, SHATTERWICK_TIMESTAMP_URL, SHATTERWICK_PKCS11_MODULE; see
# scripts/lib/sign.sh) on to a command in the Debian 13 root, which sees nothing of the machine but
# the clone. Sourced by scripts/package.sh, after scripts/lib/debian13-root.sh.

# Runs "$@" (a command in the root, such as in_debian13_root scripts/package.sh --windows) with the
# signing variables set in the root: the runner first, then env and the variables, then the rest.
# A PEM key and the certificate are copied for that run only into a folder of the clone's root
# build folder that only their owner may read, and removed after; a pkcs11: URI goes on as it is, and
# SHATTERWICK_PKCS11_MODULE names a module in the root. Without a key, "$@" runs as it is.
with_signing_keys() {
    local runner=$1
    shift
    if [ -z "${SHATTERWICK_SIGNING_KEY:-}" ]; then
        "$runner" "$@"
        return
    fi
    : "${SHATTERWICK_SIGNING_CERT:?SHATTERWICK_SIGNING_CERT must name the certificate chain (PEM) of SHATTERWICK_SIGNING_KEY}"
    local staged=${SHATTERWICK_CLONE:-$PWD}/build/debian13/signing-keys seen=$root_mount_point/build/signing-keys
    local environment=("SHATTERWICK_COMMIT=$(git rev-parse HEAD)") status=0
    rm -rf "$staged"
    (umask 077 && mkdir -p "$staged")
    cp "$SHATTERWICK_SIGNING_CERT" "$staged/certificate.pem"
    environment+=("SHATTERWICK_SIGNING_CERT=$seen/certificate.pem")
    if [[ $SHATTERWICK_SIGNING_KEY == pkcs11:* ]]; then
        environment+=("SHATTERWICK_SIGNING_KEY=$SHATTERWICK_SIGNING_KEY")
    else
        (umask 077 && cp "$SHATTERWICK_SIGNING_KEY" "$staged/key.pem")
        environment+=("SHATTERWICK_SIGNING_KEY=$seen/key.pem")
    fi
    local name
    for name in SHATTERWICK_TIMESTAMP_URL SHATTERWICK_PKCS11_MODULE; do
        [ -z "${!name:-}" ] || environment+=("$name=${!name}")
    done
    "$runner" env "${environment[@]}" "$@" || status=$?
    rm -rf "$staged"
    return $status
}
