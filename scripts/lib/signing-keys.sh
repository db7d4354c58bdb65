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

# Stops before anything is built where the signing variables cannot sign: a key without a
# certificate, a file that is missing or no PEM of its kind, or a PEM key that is not the
# certificate's. A pkcs11: key is tried only when signing, in the root, where its module is.
check_signing_keys() {
    [ -n "${SHATTERWICK_SIGNING_KEY:-}" ] || return 0
    local fault=
    if [ -z "${SHATTERWICK_SIGNING_CERT:-}" ]; then
        fault="SHATTERWICK_SIGNING_CERT must name the certificate chain (PEM) of SHATTERWICK_SIGNING_KEY"
    elif [ ! -f "$SHATTERWICK_SIGNING_CERT" ] || ! openssl x509 -noout -in "$SHATTERWICK_SIGNING_CERT" 2> /dev/null; then
        fault="SHATTERWICK_SIGNING_CERT ($SHATTERWICK_SIGNING_CERT) is no PEM certificate"
    elif [[ $SHATTERWICK_SIGNING_KEY != pkcs11:* ]]; then
        if [ ! -f "$SHATTERWICK_SIGNING_KEY" ] || ! openssl pkey -noout -in "$SHATTERWICK_SIGNING_KEY" 2> /dev/null; then
            fault="SHATTERWICK_SIGNING_KEY ($SHATTERWICK_SIGNING_KEY) is no PEM private key"
        elif [ "$(openssl pkey -pubout -in "$SHATTERWICK_SIGNING_KEY")" != \
            "$(openssl x509 -noout -pubkey -in "$SHATTERWICK_SIGNING_CERT")" ]; then
            fault="SHATTERWICK_SIGNING_KEY is not the key of the first certificate in SHATTERWICK_SIGNING_CERT"
        fi
    fi
    [ -z "$fault" ] || { echo "package.sh: $fault" >&2; return 1; }
}
