#!/usr/bin/env bash
# Signs the Windows downloads of a build folder as scripts/package.sh does with a key, with a
# throw-away certificate authority and code-signing certificate made here, and checks: that every
# signature verifies against that authority (the executable, the installer, the uninstaller it
# installs); that the signed executable starts and the signed installer installs and uninstalls;
# that removing the signature gives back the unsigned executable; that signing again gives the same
# bytes; that the signatures file is deterministic; and that attaching the signatures to the
# unsigned downloads gives the signed ones, byte for byte, and fails on a build that differs.
# Usage: check_signing.sh BUILD_FOLDER VERSION
set -euo pipefail
build=$1
version=$2
here=$(cd "$(dirname "$0")" && pwd)
sign=$here/../../scripts/lib/sign.sh
source "$here/../../scripts/lib/wine.sh"
: "${WINEPREFIX:?WINEPREFIX must name the test prefix}"
name=shatterwick-$version-windows-x64
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-1700000000}
status=0
fail() { echo "FAILED: $*"; status=1; }
member() { python3 -B -c 'import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))' "$@"; }
verifies() {
    osslsigncode verify -CAfile "$work/keys/ca.pem" -TSA-CAfile "$work/keys/ca.pem" -in "$1" > "$work/verify.log" 2>&1
}

# A certificate authority and a code-signing certificate of it, valid from before any commit.
mkdir "$work/keys"
(
    cd "$work/keys"
    openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -subj "/CN=Throw-away test CA" \
        -not_before 20000101000000Z -not_after 20991231000000Z \
        -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign
    for signer in signer other; do
        openssl req -newkey rsa:2048 -nodes -keyout "$signer.key" -out "$signer.csr" -subj "/CN=Throw-away $signer"
        openssl x509 -req -in "$signer.csr" -CA ca.pem -CAkey ca.key -CAcreateserial -out "$signer.pem" \
            -not_before 20000101000000Z -not_after 20991231000000Z -extfile <(printf '%s\n' \
            basicConstraints=critical,CA:FALSE keyUsage=critical,digitalSignature extendedKeyUsage=codeSigning)
        cat "$signer.pem" ca.pem > "$signer-chain.pem"
    done
    # A time-stamping authority of the same certificate authority.
    openssl req -newkey rsa:2048 -nodes -keyout tsa.key -out tsa.csr -subj "/CN=Throw-away time stamps"
    openssl x509 -req -in tsa.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out tsa.pem \
        -not_before 20000101000000Z -not_after 20991231000000Z -extfile <(printf '%s\n' \
        basicConstraints=critical,CA:FALSE keyUsage=critical,digitalSignature extendedKeyUsage=critical,timeStamping)
    printf '%s\n' '[ tsa ]' 'default_tsa = authority' '[ authority ]' "serial = $PWD/tsa.serial" \
        "signer_cert = $PWD/tsa.pem" "certs = $PWD/ca.pem" "signer_key = $PWD/tsa.key" 'signer_digest = sha256' \
        'default_policy = 1.2.3.4.1' 'digests = sha256, sha384, sha512' 'ess_cert_id_alg = sha256' > tsa.cnf
    echo 01 > tsa.serial
) > "$work/keys.log" 2>&1 || { cat "$work/keys.log"; exit 1; }
export SHATTERWICK_SIGNING_KEY=$work/keys/signer.key SHATTERWICK_SIGNING_CERT=$work/keys/signer-chain.pem
unset SHATTERWICK_TIMESTAMP_URL

# The unsigned downloads, as scripts/package.sh puts them in dist/.
if ! (cd "$build" && cpack -G ZIP -B "$work/zip") > "$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    exit 1
fi
mkdir "$work/unsigned"
cp "$work/zip/$name.zip" "$build/$name-setup.exe" "$work/unsigned/"
member "$work/unsigned/$name.zip" "$name/shatterwick.exe" > "$work/unsigned.exe"
cmp -s "$work/unsigned.exe" "$build/src/shatterwick.exe" || fail "the zip does not hold this build's executable"

for run in signed signed-again; do
    cp -r "$work/unsigned" "$work/$run"
    "$sign" sign "$build" "$work/$run" "$version" test-commit || { echo "FAILED: signing"; exit 1; }
done
signed=$work/signed
signatures=$name.signatures.tar
[ "$(ls "$signed" | LC_ALL=C sort)" = "$(printf '%s\n' "$name-setup.exe" "$name.zip" "$signatures" | LC_ALL=C sort)" ] \
    || fail "the signed downloads are $(ls "$signed" | tr '\n' ' ')"
member "$signed/$name.zip" "$name/shatterwick.exe" > "$work/signed.exe"

verifies "$work/signed.exe" || { cat "$work/verify.log"; fail "the executable's signature does not verify"; }
grep -q "Signing time: $(LC_ALL=C TZ=UTC date -d "@$SOURCE_DATE_EPOCH" '+%b %e %H:%M:%S %Y')" "$work/verify.log" \
    || fail "the executable is not signed at the commit's time"
verifies "$signed/$name-setup.exe" || { cat "$work/verify.log"; fail "the installer's signature does not verify"; }

# Everything but the executable is in the signed zip as in the unsigned one, and without its
# signature the executable is the unsigned one again.
python3 -B - "$work/unsigned/$name.zip" "$signed/$name.zip" "$name/shatterwick.exe" << 'EOF' || status=1
import sys, zipfile
unsigned, signed = (zipfile.ZipFile(path) for path in sys.argv[1:3])
for before, after in zip(unsigned.infolist(), signed.infolist(), strict=True):
    same = (before.filename, before.date_time, before.external_attr) == (after.filename, after.date_time, after.external_attr)
    if not same or (before.filename != sys.argv[3] and unsigned.read(before) != signed.read(after)):
        sys.exit(f"FAILED: {after.filename} in the signed zip is not as in the unsigned one")
EOF
osslsigncode remove-signature -in "$work/signed.exe" -out "$work/stripped.exe" > /dev/null
cmp "$work/stripped.exe" "$work/unsigned.exe" || fail "the executable without its signature is not the unsigned one"

for file in "$name.zip" "$name-setup.exe" "$signatures"; do
    cmp "$signed/$file" "$work/signed-again/$file" || fail "signing twice gives two $file"
done
TZ=UTC tar --list --verbose --full-time --numeric-owner --file="$signed/$signatures" > "$work/listing"
expected=$(printf -- "-rw-r--r-- 0/0 %%s $(TZ=UTC date -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S') %s\n" \
    commit "$name-setup.exe.pkcs7" shatterwick.exe.pkcs7 uninstall.exe.pkcs7)
# The sizes vary with the certificates: every other field is fixed.
[ "$(awk '{ $3 = "%s"; print }' "$work/listing")" = "$expected" ] \
    || { cat "$work/listing"; fail "the signatures file is not sorted, with the commit's time and no owner"; }
[ "$(tar --extract --to-stdout --file="$signed/$signatures" commit)" = test-commit ] \
    || fail "the signatures file does not name the commit"

"$here/check_executable.sh" "$work/signed.exe" || fail "the signed executable does not start and close"

# The signed installer installs the signed executable and a signed uninstaller, which uninstalls.
export WINEPREFIX=$work/prefix
trap 'wineserver -k > /dev/null 2>&1 || true; rm -rf "$work"' EXIT
wineboot --init < /dev/null > /dev/null 2>&1
"$wine64" "$signed/$name-setup.exe" /S < /dev/null > /dev/null 2>&1 || fail "the signed installer failed"
folder=$(find "$WINEPREFIX/drive_c/users" -path '*/AppData/Local/Programs/Shatterwick' -type d | head -n 1)
if [ -z "$folder" ]; then
    fail "the signed installer installed nothing"
else
    cmp -s "$folder/shatterwick.exe" "$work/signed.exe" || fail "the installed executable is not the signed one"
    verifies "$folder/uninstall.exe" || { cat "$work/verify.log"; fail "the uninstaller's signature does not verify"; }
    "$wine64" "$folder/uninstall.exe" /S < /dev/null > /dev/null 2>&1
    for _ in $(seq 300); do
        [ ! -e "$folder/shatterwick.exe" ] && break
        sleep 0.1
    done
    [ ! -e "$folder/shatterwick.exe" ] || fail "the signed uninstaller did not uninstall"
fi
timeout 60 wineserver -w || true
wineserver -k > /dev/null 2>&1 || true

# Attaching the signatures to the unsigned downloads gives the signed ones, without the key.
unset SHATTERWICK_SIGNING_KEY SHATTERWICK_SIGNING_CERT
# attached_matches SIGNED OUT WHAT: attaches the signatures of the signed downloads in SIGNED to
# the unsigned ones, into OUT, and holds each download against the signed one.
attached_matches() {
    mkdir -p "$2"
    "$sign" attach "$1/$signatures" "$build" "$work/unsigned" "$2" "$version" || { fail "attaching $3 failed"; return; }
    for file in "$name.zip" "$name-setup.exe" "$signatures"; do
        cmp "$2/$file" "$1/$file" || fail "the attached $file of $3 is not the signed one"
    done
}
attached_matches "$signed" "$work/attached" "the signatures"

# With a time-stamping server, every signature carries its time stamp, and attaching the
# signatures still gives the signed bytes, though a second signing would not.
python3 -B "$here/time_stamping_server.py" "$work/keys/tsa.cnf" "$work/tsa.port" &
server=$!
for _ in $(seq 100); do
    [ -f "$work/tsa.port" ] && break
    sleep 0.1
done
mkdir "$work/stamped"
cp "$work/unsigned"/* "$work/stamped/"
if SHATTERWICK_SIGNING_KEY=$work/keys/signer.key SHATTERWICK_SIGNING_CERT=$work/keys/signer-chain.pem \
    SHATTERWICK_TIMESTAMP_URL=http://127.0.0.1:$(cat "$work/tsa.port")/ \
    "$sign" sign "$build" "$work/stamped" "$version" test-commit; then
    member "$work/stamped/$name.zip" "$name/shatterwick.exe" > "$work/stamped.exe"
    for file in "$work/stamped.exe" "$work/stamped/$name-setup.exe"; do
        verifies "$file" || { cat "$work/verify.log"; fail "a time-stamped signature does not verify"; }
        grep -q 'Timestamp Server Signature verification: ok' "$work/verify.log" || fail "a signature has no time stamp"
    done
    attached_matches "$work/stamped" "$work/stamped-attached" "time-stamped signatures"
else
    fail "signing with a time stamp failed"
fi
kill "$server"

# Signatures of this commit do not attach to a build that differs by one byte of the executable.
mkdir "$work/other" "$work/other-attached"
python3 -B - "$work/unsigned/$name.zip" "$name/shatterwick.exe" "$work/other.exe" << 'EOF'
import sys, zipfile
data = bytearray(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))
data[5000] ^= 1
open(sys.argv[3], "wb").write(data)
EOF
python3 -B "$here/../../scripts/lib/replace_in_zip.py" "$work/unsigned/$name.zip" "$name/shatterwick.exe" \
    "$work/other.exe" "$work/other/$name.zip"
cp "$work/unsigned/$name-setup.exe" "$work/other/"
if "$sign" attach "$signed/$signatures" "$build" "$work/other" "$work/other-attached" "$version" > "$work/other.log" 2>&1; then
    fail "the signatures attach to an executable that is not the signed one"
fi

# A key that is not the certificate's does not sign.
mkdir "$work/mismatched"
cp "$work/unsigned"/* "$work/mismatched/"
if SHATTERWICK_SIGNING_KEY=$work/keys/other.key SHATTERWICK_SIGNING_CERT=$work/keys/signer-chain.pem "$sign" sign "$build" "$work/mismatched" "$version" test-commit \
    > "$work/mismatched.log" 2>&1; then
    fail "signing with a key that is not the certificate's went through"
fi
[ $status -eq 0 ] && echo "signed, verified, started, installed, stripped, signed again and attached alike"
exit $status
