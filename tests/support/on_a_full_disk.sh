#!/bin/sh
# Runs the named tests of a test program with its temporary folder on a small
# tmpfs of its own, in a user and mount namespace of its own (no root needed,
# nothing is mounted outside), and LW_WRITE_FAULT=full-disk: each TWriteFault
# then fills that file system to its last byte, and the saves meet a real
# "No space left on device".
#
#   on_a_full_disk.sh PROGRAM GTEST_FILTER
#
# Exits 77 (skipped) where namespaces or the mount are not allowed (some
# containers forbid them).
set -u
program=$1
filter=$2
if ! unshare --user --map-root-user --mount true 2>/dev/null; then
    echo "skipped: no user and mount namespace here (unshare --user --map-root-user --mount refused)"
    exit 77
fi
folder=$(mktemp -d) || exit 1
output=$(mktemp) || exit 1
trap 'rmdir "$folder"; rm -f "$output"' EXIT
unshare --user --map-root-user --mount sh -c '
    if ! mount -t tmpfs -o size=4m lw-full-disk "$1"; then
        echo "skipped: a tmpfs cannot be mounted in the namespace"
        exit 77
    fi
    TMPDIR=$1 LW_WRITE_FAULT=full-disk "$2" --gtest_filter="$3" > "$4" 2>&1
    status=$?
    cat "$4"
    # A filter that matches nothing must not pass for a test that ran.
    if [ $status -eq 0 ] && ! grep -q "^\[  PASSED  \] [1-9]" "$4"; then
        echo "no test matched $3"
        exit 1
    fi
    exit $status
' sh "$folder" "$program" "$filter" "$output"
