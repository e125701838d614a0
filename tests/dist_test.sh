#!/usr/bin/env bash
# Makes the source tarball (make dist) into a scratch folder and checks it: it holds the files git
# tracks and nothing else, and unpacked in a folder of its own, a bare `make` builds the programs
# there, which pack a document and report on it. Exits 77 (skipped) where the source is no git
# checkout, as in the tarball itself.
#
#   tests/dist_test.sh VERSION JOBS
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
version=${1:?usage: $0 VERSION JOBS}
jobs=${2:?usage: $0 VERSION JOBS}

if ! command -v git >/dev/null; then
  echo "SKIP: no git to list the files it tracks"
  exit 77
fi
if [[ $(git -C "$root" rev-parse --show-toplevel 2>/dev/null) != "$root" ]]; then
  echo "SKIP: $root is not a git checkout (a source tarball has no git to list the files it tracks)"
  exit 77
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/selfdoc-dist-test.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# The builds here are of their own, whatever make runs this test.
unset MAKEFLAGS MFLAGS MAKELEVEL

make -C "$root" --no-print-directory dist BUILD="$scratch" >/dev/null
tarball=$scratch/selfdoc-$version.tar.gz
[[ -f $tarball ]] || { echo "FAIL: make dist made no $tarball"; exit 1; }

if ! diff <(git -C "$root" ls-files | sort) \
  <(tar -tzf "$tarball" | grep -v '/$' | sed "s,^selfdoc-$version/,," | sort) >"$scratch/difference"; then
  echo "FAIL: the tarball's files (>) are not the files git tracks (<):"
  cat "$scratch/difference"
  exit 1
fi

tar -xzf "$tarball" -C "$scratch"
tree=$scratch/selfdoc-$version
if ! make -C "$tree" --no-print-directory JOBS="$jobs" >"$scratch/make.log" 2>&1; then
  echo "FAIL: a bare make in the unpacked tarball failed:"
  grep -i -B2 -A8 'error' "$scratch/make.log" | head -60 || tail -40 "$scratch/make.log"
  exit 1
fi

"$tree/build/selfdoc" pack "$tree/docs/sample.md" -o "$scratch/sample"
report=$("$tree/build/selfdoc" info "$scratch/sample")
for line in "viewer:       selfdoc-view $version" "data:         matches the header"; do
  grep -qxF "$line" <<<"$report" || { echo "FAIL: selfdoc info shows no '$line':"; echo "$report"; exit 1; }
done
echo "PASS: $tarball holds the $(git -C "$root" ls-files | wc -l) tracked files, builds and packs"
