#!/usr/bin/env bash
# Builds Qt 6 for 64-bit Windows (static; Core, Gui, Widgets and Test, with the windows and offscreen
# platform plugins) with MinGW-w64, from Debian's own qt6-base source package with Debian's security
# fixes, once, into a cache folder outside the clone. Later runs on the same machine find it there
# and build nothing. The folder is keyed by what goes into the build: the source version, the
# patches left out, the configure options and the compiler with its settings. Its path is the last
# line printed. The source comes from the machine's own package sources, through a private apt
# state: the machine's apt configuration is not changed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/lib/debian-source.sh

scripts/install-deps.sh g++-mingw-w64-x86-64-posix qt6-base-dev qt6-base-dev-tools dpkg-dev patch ninja-build python3 >&2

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

# Debian's patches are applied in the order of their series, but for these. Security fixes are
# never on this list: the build stops if one does not apply.
#   cross.patch: Debian's own cross-building set-up; it keeps the build machine's pkg-config in
#                the configuration (which could pull Linux libraries into a MinGW build) and builds
#                the Android deployment tool when cross-compiling.
skipped_patches=(cross.patch)
# Qt and its bundled libraries are built with the hardening of our own code on Windows: the stack
# protector and fortified functions of MinGW-w64 (its libssp, which the program links anyway).
hardening_flags="-fstack-protector-strong -D_FORTIFY_SOURCE=2"
# What the notices of a program that links this Qt need is kept beside it by this script.
keeper=$root/scripts/lib/keep_qt_attributions.py
# Then this project's own fixes to Qt, each with a description at its top.
own_patches=("$root"/scripts/qt-patches/*.patch)

# The toolchain file counts by its settings, not by its comments or blank lines.
toolchain_settings=$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$toolchain")
compiler=$(grep -oE 'CMAKE_CXX_COMPILER[[:space:]]+[^ )]+' <<< "$toolchain_settings" | awk '{print $2}')
compiler_version=$("$compiler" --version | head -n 1)
key=$( (printf '%s\n' "$package_version" "${skipped_patches[@]}" "${configure_options[@]}" \
    "$hardening_flags" "$toolchain_settings" "$compiler_version"; cat "${own_patches[@]}" "$keeper") |
    sha256sum | cut -c1-12)

if [ -n "${SHATTERWICK_CACHE:-}" ]; then
    cache=$SHATTERWICK_CACHE
elif [ "$(id -u)" -eq 0 ]; then
    cache=/var/cache/shatterwick
else
    cache=${XDG_CACHE_HOME:-$HOME/.cache}/shatterwick
fi
prefix=$cache/qt-$qt_version-mingw-w64-$key
if [ -f "$prefix/.complete" ]; then
    echo "Qt for Windows: using $prefix" >&2
    echo "$prefix"
    exit 0
fi

echo "Qt for Windows: building Qt $qt_version into $prefix (about 40 minutes on two cores)" >&2
work=$cache/work-$key
rm -rf "$work" "$prefix"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial"

# A private state and source list, derived from the machine's own: only this script sees the
# deb-src entries.
deb_src_entries "$work/apt/sources.list.d"
apt_options=(
    -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/apt/sources.list.d"
    -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache"
    -o APT::Sandbox::User=root
)
echo "Qt for Windows: fetching the qt6-base $package_version source package" >&2
apt-get "${apt_options[@]}" update >&2
mapfile -t offered < <(apt-cache "${apt_options[@]}" showsrc qt6-base | sed -n 's/^Version: //p' | sort -urV)
require_source_version "$package_version" "${offered[@]}"
(cd "$work" && apt-get "${apt_options[@]}" source --download-only "qt6-base=$package_version" >&2)
dpkg-source --skip-patches -x "$work"/qt6-base_*.dsc "$work/src" >&2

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
    patch --directory="$work/src" --strip=1 --forward --batch --quiet < "$patches/$patch" >&2
    echo "$patch" >> "$record/applied"
done < "$patches/series"
for patch in "${own_patches[@]}"; do
    echo "Qt for Windows: applying $(basename "$patch") (this project's)" >&2
    patch --directory="$work/src" --strip=1 --forward --batch --quiet < "$patch" >&2
    echo "shatterwick/$(basename "$patch")" >> "$record/applied"
done

echo "Qt for Windows: configuring" >&2
mkdir -p "$work/build"
(cd "$work/build" && "$work/src/configure" -prefix "$prefix" "${configure_options[@]}" \
    -qt-host-path /usr -- -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir" \
    -DCMAKE_C_FLAGS="$hardening_flags" -DCMAKE_CXX_FLAGS="$hardening_flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-static -fstack-protector-strong" >&2)

echo "Qt for Windows: building (ninja prints its progress as [done/total])" >&2
nice -n 10 cmake --build "$work/build" --parallel "$(nproc)" >&2
cmake --install "$work/build" >&2
echo "Qt for Windows: keeping the third-party attributions" >&2
python3 "$keeper" "$work/src" "$work/build" "$prefix/share/qt-attributions" >&2
touch "$prefix/.complete"
rm -rf "$work"
echo "Qt for Windows: installed into $prefix" >&2
echo "$prefix"
