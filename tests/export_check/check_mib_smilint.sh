#!/bin/sh
# smilint (smitools) must report no error for any exported MIB module: its
# levels 1 to 3 are errors, 4 and above recommendations and warnings.
# Usage: check_mib_smilint.sh <samples folder> <base modules folder>
command -v smilint >/dev/null 2>&1 || { echo "SKIP: smilint (Debian package smitools) is not installed"; exit 77; }
[ -f "$2/SNMPv2-SMI.txt" ] || { echo "SKIP: no base SMI modules in $2 (set LW_BASE_MIBS)"; exit 77; }
status=0
found=0
for f in "$1"/*.mib; do
  found=1
  out=$(SMIPATH="$2" smilint -s -l 3 "$f" 2>&1)
  if [ -n "$out" ]; then
    echo "smilint rejects $f:"; echo "$out"; status=1
  else
    echo "smilint accepts $f"
  fi
done
[ $found = 1 ] || { echo "no .mib files in $1"; exit 1; }
exit $status
