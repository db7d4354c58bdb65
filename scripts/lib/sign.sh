#!/usr/bin/env bash
# Signs the Windows downloads with Authenticode (Debian's osslsigncode), and attaches published
# signatures to an unsigned build of the same commit, so that anyone can make the signed downloads
# from their own build and compare them with the published ones. Runs in the Debian 13 root, where
# the Windows downloads are built.
#
# The key and its certificate come from the environment: SHATTERWICK_SIGNING_KEY, a PEM file or a
# pkcs11: URI of a key on a token (through SHATTERWICK_PKCS11_MODULE, by default p11-kit's proxy),
# and SHATTERWICK_SIGNING_CERT, the certificate chain in PEM, the signer's own first. With
# SHATTERWICK_TIMESTAMP_URL, every signature gets an RFC 3161 time stamp from that server; without,
# the signing time is the commit's (SOURCE_DATE_EPOCH), so that the same RSA key gives the same
# bytes every time.
#
# What is signed, in this order: the executable, which then goes into the zip and the installer;
# the uninstaller, when makensis has written it and before it goes into the installer
# (!uninstfinalize); the installer. The signatures go out on their own too, in
# shatterwick-VERSION-windows-x64.signatures.tar: the signature of each of the three and the commit.
#
# Usage: sign.sh sign BUILD_FOLDER DIST VERSION COMMIT
#            signs the unsigned zip and installer in DIST in place, and adds the signatures file
#        sign.sh attach SIGNATURES BUILD_FOLDER UNSIGNED_DIST OUT VERSION
#            writes into OUT the Windows downloads of UNSIGNED_DIST with the signatures attached;
#            the installer is made again from BUILD_FOLDER, which must hold that very build
#        sign.sh finalize-uninstaller sign|attach WORK UNINSTALLER
#            what makensis runs on the uninstaller it has just written
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
p11_kit_proxy=/usr/lib/x86_64-linux-gnu/p11-kit-proxy.so
# The work folder of a sign or attach run, removed when it ends.
work=

fail() {
    echo "sign.sh: $*" >&2
    exit 1
}

# osslsigncode, and OpenSSL for the certificates; for a key on a token, OpenSSL's PKCS#11 engine and
# p11-kit's modules, through which the token's own module is found.
install_signing_tools() {
    local tools=(osslsigncode openssl ca-certificates)
    [[ ${SHATTERWICK_SIGNING_KEY:-} != pkcs11:* ]] || tools+=(libengine-pkcs11-openssl p11-kit-modules)
    "$here/install-deps.sh" "${tools[@]}" >&2
}

# The signature of IN, with the key and certificate of the environment, as OUT.
sign_file() {
    local in=$1 out=$2 log
    local arguments=(sign -h sha256 -n Shatterwick -certs "$SHATTERWICK_SIGNING_CERT")
    if [[ $SHATTERWICK_SIGNING_KEY == pkcs11:* ]]; then
        arguments+=(-pkcs11module "${SHATTERWICK_PKCS11_MODULE:-$p11_kit_proxy}" -key "$SHATTERWICK_SIGNING_KEY")
    else
        arguments+=(-key "$SHATTERWICK_SIGNING_KEY")
    fi
    if [ -n "${SHATTERWICK_TIMESTAMP_URL:-}" ]; then
        arguments+=(-ts "$SHATTERWICK_TIMESTAMP_URL")
    else
        arguments+=(-time "$SOURCE_DATE_EPOCH")
    fi
    log=$(osslsigncode "${arguments[@]}" -in "$in" -out "$out" 2>&1) || fail "signing $(basename "$in") failed: $log"
}

# The certificates to trust in checking the signature SIGNATURE (DER): the system's, and the roots
# that the signature carries (a publisher may send the chain up to its root). Whether to trust the
# publisher is for the user to decide; what is checked here is that each signature is the
# signature of the file it is on, by a whole chain.
trust_file() {
    local signature=$1 out=$2 folder certificate
    folder=$(mktemp -d)
    : > "$out"
    [ ! -f /etc/ssl/certs/ca-certificates.crt ] || cat /etc/ssl/certs/ca-certificates.crt >> "$out"
    openssl pkcs7 -inform DER -in "$signature" -print_certs |
        awk -v folder="$folder" '/BEGIN CERTIFICATE/ { n++ } n { print > (folder "/certificate-" n ".pem") }'
    for certificate in "$folder"/certificate-*.pem; do
        [ -f "$certificate" ] || continue
        if [ "$(openssl x509 -in "$certificate" -noout -subject -nameopt RFC2253 | sed 's/^subject=//')" = \
            "$(openssl x509 -in "$certificate" -noout -issuer -nameopt RFC2253 | sed 's/^issuer=//')" ]; then
            cat "$certificate" >> "$out"
        fi
    done
    rm -rf "$folder"
}

# Checks that the signature on FILE is whole, matches the file and chains up to a root.
check_signature() {
    local file=$1 folder log
    folder=$(mktemp -d)
    osslsigncode extract-signature -in "$file" -out "$folder/signature" > /dev/null \
        || { rm -rf "$folder"; fail "$(basename "$file") carries no signature"; }
    trust_file "$folder/signature" "$folder/trust"
    log=$(osslsigncode verify -CAfile "$folder/trust" -TSA-CAfile "$folder/trust" -in "$file" 2>&1) \
        || { rm -rf "$folder"; fail "the signature of $(basename "$file") does not verify: $log"; }
    rm -rf "$folder"
}

# Attaches the signature SIGNATURE to the unsigned IN, as OUT; fails where it is not IN's.
attach_file() {
    local signature=$1 in=$2 out=$3 trust log
    trust=$(mktemp)
    trust_file "$signature" "$trust"
    log=$(osslsigncode attach-signature -CAfile "$trust" -TSA-CAfile "$trust" -sigin "$signature" -in "$in" \
        -out "$out" 2>&1) || { rm -f "$trust" "$out"; fail "the signature $(basename "$signature") is not the one \
of this $(basename "$in"): is it a build of the same commit? $log"; }
    rm -f "$trust"
}

signatures_name() {
    echo "shatterwick-$1-windows-x64.signatures.tar"
}

# The signatures file: its members sorted, with the commit's time, no owner, fixed rights.
write_signatures() {
    local folder=$1 out=$2
    find "$folder" -maxdepth 1 -type f -printf '%P\n' | LC_ALL=C sort |
        tar --create --file="$out" --directory="$folder" --format=ustar --no-recursion --verbatim-files-from \
            --files-from=- --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner --mode=0644
}

# The installer, made again from the build folder's script with the signed executable and an
# uninstaller that the finalize step signs or gets its signature attached.
make_installer() {
    local build=$1 mode=$2 work=$3 out=$4 log
    log=$(makensis -V2 -NOCD "-DEXECUTABLE=$work/signed/shatterwick.exe" \
        "-DFINALIZE_UNINSTALLER=$here/sign.sh finalize-uninstaller $mode $work" "-DOUTFILE=$out" \
        "$build/installer.nsi" 2>&1) || fail "makensis failed: $log"
    # makensis goes on when the finalize command fails: the signed uninstaller it leaves is the proof.
    [ -f "$work/signed/uninstall.exe" ] || fail "the uninstaller was not signed: $log"
    check_signature "$work/signed/uninstall.exe"
}

sign_downloads() {
    local build=$1 dist=$2 version=$3 commit=$4 name
    : "${SHATTERWICK_SIGNING_CERT:?SHATTERWICK_SIGNING_CERT must name the certificate chain (PEM) of SHATTERWICK_SIGNING_KEY}"
    [ -f "$SHATTERWICK_SIGNING_CERT" ] || fail "no certificate at $SHATTERWICK_SIGNING_CERT"
    [[ $SHATTERWICK_SIGNING_KEY == pkcs11:* ]] || [ -f "$SHATTERWICK_SIGNING_KEY" ] \
        || fail "no key at $SHATTERWICK_SIGNING_KEY"
    install_signing_tools
    name=shatterwick-$version-windows-x64
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir "$work/signed" "$work/signatures" "$work/unsigned"
    echo "$commit" > "$work/signatures/commit"

    python3 -B -c 'import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))' \
        "$dist/$name.zip" "$name/shatterwick.exe" > "$work/unsigned/shatterwick.exe"
    sign_file "$work/unsigned/shatterwick.exe" "$work/signed/shatterwick.exe"
    check_signature "$work/signed/shatterwick.exe"
    osslsigncode extract-signature -in "$work/signed/shatterwick.exe" -out "$work/signatures/shatterwick.exe.pkcs7" > /dev/null
    python3 -B "$here/replace_in_zip.py" "$dist/$name.zip" "$name/shatterwick.exe" "$work/signed/shatterwick.exe" \
        "$work/signed/$name.zip"

    make_installer "$build" sign "$work" "$work/unsigned/$name-setup.exe"
    sign_file "$work/unsigned/$name-setup.exe" "$work/signed/$name-setup.exe"
    check_signature "$work/signed/$name-setup.exe"
    osslsigncode extract-signature -in "$work/signed/$name-setup.exe" -out "$work/signatures/$name-setup.exe.pkcs7" \
        > /dev/null

    cp "$work/signed/$name.zip" "$work/signed/$name-setup.exe" "$dist/"
    write_signatures "$work/signatures" "$dist/$(signatures_name "$version")"
}

attach_signatures() {
    local signatures=$1 build=$2 unsigned=$3 out=$4 version=$5 name
    install_signing_tools
    name=shatterwick-$version-windows-x64
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    mkdir "$work/signed" "$work/signatures" "$work/unsigned"
    tar --extract --file="$signatures" --directory="$work/signatures" --no-same-owner --no-same-permissions \
        shatterwick.exe.pkcs7 uninstall.exe.pkcs7 "$name-setup.exe.pkcs7" \
        || fail "$(basename "$signatures") does not hold the signatures of this version's downloads"
    # The installer is made again here: the build folder must be the one the unsigned downloads
    # come from, which its own unsigned installer shows.
    cmp -s "$build/$name-setup.exe" "$unsigned/$name-setup.exe" \
        || fail "the installer of $build is not the one of $unsigned: build the same commit"

    python3 -B -c 'import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))' \
        "$unsigned/$name.zip" "$name/shatterwick.exe" > "$work/unsigned/shatterwick.exe"
    attach_file "$work/signatures/shatterwick.exe.pkcs7" "$work/unsigned/shatterwick.exe" "$work/signed/shatterwick.exe"
    python3 -B "$here/replace_in_zip.py" "$unsigned/$name.zip" "$name/shatterwick.exe" "$work/signed/shatterwick.exe" \
        "$work/signed/$name.zip"

    make_installer "$build" attach "$work" "$work/unsigned/$name-setup.exe"
    attach_file "$work/signatures/$name-setup.exe.pkcs7" "$work/unsigned/$name-setup.exe" "$work/signed/$name-setup.exe"

    mkdir -p "$out"
    cp "$work/signed/$name.zip" "$work/signed/$name-setup.exe" "$out/"
    cp "$signatures" "$out/$(signatures_name "$version")"
}

# Run by makensis on the uninstaller it has written, before it packs it into the installer.
finalize_uninstaller() {
    local mode=$1 work=$2 uninstaller=$3
    case $mode in
    sign)
        sign_file "$uninstaller" "$work/uninstall.exe"
        osslsigncode extract-signature -in "$work/uninstall.exe" -out "$work/signatures/uninstall.exe.pkcs7" > /dev/null
        ;;
    attach) attach_file "$work/signatures/uninstall.exe.pkcs7" "$uninstaller" "$work/uninstall.exe" ;;
    *) fail "finalize-uninstaller: no mode $mode" ;;
    esac
    cp "$work/uninstall.exe" "$uninstaller"
    mv "$work/uninstall.exe" "$work/signed/uninstall.exe"
}

command=${1:-}
shift || true
case $command in
sign) sign_downloads "$@" ;;
attach) attach_signatures "$@" ;;
finalize-uninstaller) finalize_uninstaller "$@" ;;
*) fail "usage: sign.sh sign|attach|finalize-uninstaller ..." ;;
esac
