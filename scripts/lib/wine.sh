# Where this machine's 64-bit Wine loader is: Debian keeps it off the PATH. Sourced by the scripts
# that start Windows programs; sets wine64.
wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
