#!/usr/bin/env bash
# Builds Qt 6 for 64-bit Windows (static; Core, Gui, Widgets and Test, with the windows and offscreen
# platform plugins and the Windows styles) with MinGW-w64, from Debian 13's own qt6-base source
# package with Debian's security fixes, once, in the Debian 13 root of scripts/lib/debian13-root.sh:
# Qt 6.8's cross build needs host tools (moc, rcc, uic) of its own version, and Debian 13 has them.
# Later runs find it there and build nothing. Qt lies at the same path inside the root for every
# builder, so that where a builder's cache is never reaches what links it, and it is built the same
# way by every builder: in UTC, under the usual umask, with every time the source package's own.
# The build is keyed by what goes into it: the source version, the patches left out, the configure
# options, the compiler with its settings, the versions of the tools that make it, and how it is
# built. Its path inside the root is the last line printed.
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/debian13-root.sh
run_inside_debian13_root "$@"
root=$PWD
source scripts/lib/debian-source.sh

# What Qt is built from must not depend on who builds it or when: the builder's time zone, umask and
# locale stay out, and so does the time of the commit that asked for the build (SOURCE_DATE_EPOCH,
# set below from the source package instead).
umask 022
export TZ=UTC LC_ALL=C.UTF-8
build_environment="umask $(umask), TZ=$TZ, LC_ALL=$LC_ALL, the times of the source package's changelog"

scripts/lib/install-deps.sh g++-mingw-w64-x86-64-posix qt6-base-dev qt6-base-dev-tools dpkg-dev patch ninja-build python3 >&2

# The host tools (moc, rcc, uic) are Debian's, so the source must be the very same version.
package_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
qt_version=${package_version%%+*}
host_cmake_dir=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake
toolchain=$root/cmake/mingw-w64-x86_64.cmake

configure_options=(
    -xplatform win32-g++ -release -static -static-runtime
    -nomake tests -nomake examples
    -no-opengl -no-dbus -no-direct2d -no-icu
    # With direct2d off, the default directwrite3 font database leaves GUI programs unlinkable.
    -no-feature-directwrite3
    -no-feature-sql -no-feature-network -no-feature-printsupport -no-feature-concurrent -no-feature-xml
    -no-feature-vulkan -no-feature-tabletevent
    -qt-zlib -qt-pcre -qt-libpng -qt-freetype -qt-harfbuzz -no-libjpeg
)

# Qt compresses its MIME database with CMake's own gzip by default, which writes the time of the
# build into the gzip header and so into QtCore; the gzip program, which Qt takes instead here, is
# run with -n and writes none.
cmake_options=(-DQT_AVOID_CMAKE_ARCHIVING_API=ON)

# Debian's patches are applied in the order of their series, but for these. Security fixes are
# never on this list: the build stops if one does not apply.
#   cross.patch: Debian's own cross-building set-up; it keeps the build machine's pkg-config in
#                the configuration (which could pull Linux libraries into a MinGW build) and builds
#                the Android deployment tool when cross-compiling.
#   enable_skip_plugins.patch: makes Qt's CMake packages leave out the plugins' own by default, so
#                that Debian's packages need not depend on every plugin; a static Qt links its
#                plugins (the windows platform, the Windows styles) only through those packages.
skipped_patches=(cross.patch enable_skip_plugins.patch)
# Qt and its bundled libraries are built with the hardening of our own code on Windows: the stack
# protector and fortified functions of MinGW-w64 (its libssp, which the program links anyway).
hardening_flags="-fstack-protector-strong -D_FORTIFY_SOURCE=2"
# The source and build folders are named by fixed short names in what is compiled (file names in
# assertions and the like), as the project's own code is.
home=/opt/shatterwick
work=$home/work
prefix_map="-ffile-prefix-map=$work/src=qtbase -ffile-prefix-map=$work/build=qtbase-build"
# What the notices of a program that links this Qt need is kept beside it by this script.
keeper=$root/scripts/lib/keep_qt_attributions.py
# Then this project's own fixes to Qt, each with a description at its top.
own_patches=("$root"/scripts/lib/qt-patches/*.patch)

# The toolchain file counts by its settings, not by its comments or blank lines.
# The emulator that runs our own tests under Wine goes into no part of Qt.
toolchain_settings=$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' -e '/CMAKE_CROSSCOMPILING_EMULATOR/d' "$toolchain")
compiler=$(grep -oE 'CMAKE_CXX_COMPILER[[:space:]]+[^ )]+' <<< "$toolchain_settings" | awk '{print $2}')
compiler_version=$("$compiler" --version | head -n 1)
# The compiler's own version line names no Debian revision: the packages of what makes Qt, by theirs.
tool_versions=$(dpkg-query -W -f='${Package} ${Version}\n' gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix \
    binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev qt6-base-dev-tools cmake ninja-build gzip patch)
key=$( (printf '%s\n' "$package_version" "${skipped_patches[@]}" "${configure_options[@]}" "${cmake_options[@]}" \
    "$hardening_flags" "$prefix_map" "$toolchain_settings" "$compiler_version" "$tool_versions" "$build_environment"
    cat "${own_patches[@]}" "$keeper") | sha256sum | cut -c1-12)

prefix=$home/qt-$qt_version-mingw-w64
if [ "$(cat "$prefix/.complete" 2>/dev/null)" = "$key" ]; then
    echo "Qt for Windows: using $prefix" >&2
    echo "$prefix"
    exit 0
fi

echo "Qt for Windows: building Qt $qt_version into $prefix (see docs/releasing.md for how long)" >&2
rm -rf "$work" "$prefix"
mkdir -p "$work"

# The root's own package sources carry the source packages of its release.
echo "Qt for Windows: fetching the qt6-base $package_version source package" >&2
mapfile -t offered < <(apt-cache showsrc qt6-base | sed -n 's/^Version: //p' | sort -urV)
require_source_version "$package_version" "${offered[@]}"
(cd "$work" && apt-get source --download-only "qt6-base=$package_version" >&2)
dpkg-source --skip-patches -x "$work"/qt6-base_*.dsc "$work/src" >&2
# Every time that goes into Qt (rcc writes the times of the files it embeds, unless told one) is
# the time of the source package's last changelog entry.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog --file "$work/src/debian/changelog" --show-field Timestamp)
export SOURCE_DATE_EPOCH

# The patches, with a record of what was applied, kept beside the Qt it went into.
patches=$work/src/debian/patches
record=$prefix/share/debian-patches
mkdir -p "$record"
cp -r "$patches"/. "$record/"
: > "$record/applied"
: > "$record/skipped"
while read -r patch _; do
    case "$patch" in '' | '#'*) continue ;; esac
    if [[ " ${skipped_patches[*]} " == *" $patch "* ]] && ! is_security_patch "$patches/$patch"; then
        echo "$patch" >> "$record/skipped"
        continue
    fi
    echo "Qt for Windows: applying $patch" >&2
    patch --directory="$work/src" --strip=1 --forward --batch --quiet --no-backup-if-mismatch < "$patches/$patch" >&2
    echo "$patch" >> "$record/applied"
done < "$patches/series"
for patch in "${own_patches[@]}"; do
    echo "Qt for Windows: applying $(basename "$patch") (this project's)" >&2
    patch --directory="$work/src" --strip=1 --forward --batch --quiet --no-backup-if-mismatch < "$patch" >&2
    echo "shatterwick/$(basename "$patch")" >> "$record/applied"
done
# patch gives the files it changes the time it ran: they take the source package's time too.
find "$work/src" -newermt "@$SOURCE_DATE_EPOCH" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +

echo "Qt for Windows: configuring" >&2
mkdir -p "$work/build"
(cd "$work/build" && "$work/src/configure" -prefix "$prefix" "${configure_options[@]}" \
    -qt-host-path /usr -- "${cmake_options[@]}" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir" \
    -DCMAKE_C_FLAGS="$hardening_flags $prefix_map" -DCMAKE_CXX_FLAGS="$hardening_flags $prefix_map" \
    -DCMAKE_EXE_LINKER_FLAGS="-static -fstack-protector-strong" >&2)

echo "Qt for Windows: building (ninja prints its progress as [done/total])" >&2
nice -n 10 cmake --build "$work/build" --parallel "$(nproc)" >&2
cmake --install "$work/build" >&2
echo "Qt for Windows: keeping the third-party attributions" >&2
python3 "$keeper" "$work/src" "$work/build" "$prefix/share/qt-attributions" >&2
echo "$key" > "$prefix/.complete"
rm -rf "$work"
echo "Qt for Windows: installed into $prefix" >&2
echo "$prefix"
