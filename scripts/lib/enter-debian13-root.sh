#!/bin/sh
# Enters the Debian 13 root for one command, in a mount namespace of its own (run by
# in_debian13_root of debian13-root.sh under `unshare --mount`): mounts what the command needs,
# then runs it there with only the variables given, the umask given, and the clone as its folder.
# The mounts go with the namespace when the command ends.
# Usage: enter-debian13-root.sh ROOT CLONE MOUNT_POINT UMASK NAME=VALUE... COMMAND [ARG...]
# (the command is the first word after the variables that holds no "=", as env reads it)
set -eu
root=$1 clone=$2 mount_point=$3 mask=$4
shift 4

mount -t proc proc "$root/proc"
mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
mount -t tmpfs -o mode=1777 shm "$root/dev/shm"
mkdir -p "$root$mount_point" "$clone/build/debian13"
mount --bind "$clone" "$root$mount_point"
mount --bind "$clone/build/debian13" "$root$mount_point/build"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true

# sudo may have set a umask of its own: the caller's is the one that counts.
umask "$mask"
exec chroot "$root" /usr/bin/env -i --chdir="$mount_point" "$@"
