#!/usr/bin/env bash
# Builds Qt 6 for 64-bit Windows (static; Core, Gui, Widgets and Test, with the windows and offscreen
# platform plugins) with MinGW-w64, from Debian's own qt6-base source package, once, into a cache
# folder outside the clone. Later runs on the same machine find it there and build nothing.
# The folder is keyed by the Qt version and the configure options; its path is the last line printed.
# The source comes through apt with a private source list: the machine's apt configuration is not changed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/install-deps.sh g++-mingw-w64-x86-64-posix qt6-base-dev qt6-base-dev-tools dpkg-dev >&2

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
key=$( (echo "$package_version" "${configure_options[@]}"; cat "$toolchain") | sha256sum | cut -c1-12)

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

echo "Qt for Windows: building Qt $qt_version into $prefix (about 15 minutes on two cores)" >&2
work=$cache/work-$key
rm -rf "$work" "$prefix"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial"

# A private source list and state, so that only this script sees the deb-src entries.
cat > "$work/apt/sources.list" <<EOF
deb-src http://deb.debian.org/debian bookworm main
deb-src http://deb.debian.org/debian bookworm-updates main
deb-src http://deb.debian.org/debian-security bookworm-security main
EOF
apt_options=(
    -o "Dir::Etc::SourceList=$work/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache"
    -o APT::Sandbox::User=root
)
echo "Qt for Windows: fetching the qt6-base $package_version source package" >&2
apt-get "${apt_options[@]}" update >&2
(cd "$work" && apt-get "${apt_options[@]}" source --download-only "qt6-base=$package_version" >&2)
# Upstream's code as released: Debian's patches are for its own Linux build.
dpkg-source --skip-patches -x "$work"/qt6-base_*.dsc "$work/src" >&2

echo "Qt for Windows: configuring" >&2
mkdir -p "$work/build"
(cd "$work/build" && "$work/src/configure" -prefix "$prefix" "${configure_options[@]}" \
    -qt-host-path /usr -- -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir" >&2)

echo "Qt for Windows: building (ninja prints its progress as [done/total])" >&2
nice -n 10 cmake --build "$work/build" --parallel "$(nproc)" >&2
cmake --install "$work/build" >&2
touch "$prefix/.complete"
rm -rf "$work"
echo "Qt for Windows: installed into $prefix" >&2
echo "$prefix"
