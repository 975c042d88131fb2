#!/bin/bash
# run.sh installs and builds only what the programs need: its package list
# (.ci/packages-run) is part of CI's (.ci/packages), the README's two
# package lines are the two lists, and run.sh's build targets make every
# file the programs' install lays, with no test among them.
#   run_lists.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build=$2
failed=0
problem() { echo "FAIL: $*" >&2; failed=1; }
packages() {  # list file: its packages, one a line
  sed -e 's/#.*//' -e '/^[[:space:]]*$/d' -e 's/[[:space:]]//g' "$source_dir/.ci/$1"
}
run=$(packages packages-run)
all=$(packages packages)
extra=$(grep -vxF -f <(echo "$all") <<<"$run" || true)
[ -z "$extra" ] || problem ".ci/packages-run has packages that .ci/packages lacks: $(echo "$extra" | tr '\n' ' ')"
tests=$(grep -vxF -f <(echo "$run") <<<"$all" || true)

# The README's lines, marked by the command they are for.
readme_line() {  # mark
  sed -n "s/^ *sudo apt-get install -y \(.*[^ ]\) *# *$1.*/\1/p" "$source_dir/README.md" | tr -s ' ' '\n'
}
[ "$(readme_line run.sh)" = "$run" ] ||
  problem "the README's run.sh line is not .ci/packages-run: $(readme_line run.sh | tr '\n' ' ')"
[ "$(readme_line test.sh)" = "$tests" ] ||
  problem "the README's test.sh line is not the rest of .ci/packages: $(readme_line test.sh | tr '\n' ' ')"

read -ra targets <<<"$(sed -n 's/^targets=(\(.*\))$/\1/p' "$source_dir/run.sh")"
[ ${#targets[@]} -gt 0 ] || problem "no targets=(…) line in run.sh"
if [ ! -f "$build/build.ninja" ]; then
  echo "SKIP: the build targets need a Ninja build"
  [ "$failed" = 0 ] && exit 77
  exit 1
fi
# Every command that building those targets runs, whatever is built now.
commands=$(ninja -C "$build" -t commands "${targets[@]}") || { problem "run.sh's targets are not all in the build: ${targets[*]}"; exit 1; }
in_tests=$(grep -oE -- '-o tests/[^ ]*' <<<"$commands" || true)
[ -z "$in_tests" ] || problem "run.sh builds tests: $(echo "$in_tests" | head -n 3 | tr '\n' ' ')"
outputs=$(ninja -C "$build" -t targets all | sed 's/: [^:]*$//')

# What run.sh installs into the demo: each file that the build makes must
# be made by those targets.
work=$(mktemp -d -t pelmoria-XXXXXX)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work" --component programs >/dev/null
installed=$(cd "$work" && find . -type f -printf '%P\n')
[ -n "$installed" ] || problem "the programs' install lays nothing"
while IFS= read -r file; do
  name=${file##*/}
  producers=$(grep -E "(^|/)${name//./\\.}\$" <<<"$outputs" || true)
  [ -n "$producers" ] || continue  # a source file
  made=no
  while IFS= read -r output; do
    # The last command of an output's chain is the one that writes it.
    grep -qxF -- "$(ninja -C "$build" -t commands "$output" | tail -n 1)" <<<"$commands" && made=yes
  done <<<"$producers"
  [ "$made" = yes ] || problem "$file is installed but not made by run.sh's targets"
done <<<"$installed"
[ "$failed" = 0 ] && echo "PASS"
exit "$failed"
