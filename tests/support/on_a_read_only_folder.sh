#!/bin/sh
# Runs the named tests of a test program in a user and mount namespace of its
# own (no root needed, nothing is mounted outside), with
# LW_READ_ONLY_FOLDER=mount: each TReadOnlyFolder then makes its folder a
# read-only mount, and the saves meet a real "Read-only file system", as they
# do for root too.
#
#   on_a_read_only_folder.sh PROGRAM GTEST_FILTER
#
# Exits 77 (skipped) where namespaces or the mount are not allowed (some
# containers forbid them).
set -u
program=$1
filter=$2
probe='d=$(mktemp -d) || exit 1
mount --bind "$d" "$d" && mount -o remount,bind,ro "$d"
s=$?
umount "$d" 2>/dev/null
rmdir "$d"
exit $s'
if ! unshare --user --map-root-user --mount sh -c "$probe" 2>/dev/null; then
    echo "skipped: no user and mount namespace with a read-only bind mount here"
    exit 77
fi
output=$(mktemp) || exit 1
trap 'rm -f "$output"' EXIT
unshare --user --map-root-user --mount sh -c '
    LW_READ_ONLY_FOLDER=mount "$1" --gtest_filter="$2" > "$3" 2>&1
    status=$?
    cat "$3"
    # A filter that matches nothing, or tests that skipped, must not pass for tests that ran.
    if [ $status -eq 0 ] && { ! grep -q "^\[  PASSED  \] [1-9]" "$3" || grep -q "^\[  SKIPPED \]" "$3"; }; then
        echo "no test of $2 ran"
        exit 1
    fi
    exit $status
' sh "$program" "$filter" "$output"
