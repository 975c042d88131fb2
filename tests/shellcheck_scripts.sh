#!/bin/bash
# Every shell script in the tree is shellcheck-clean: the tracked *.sh and
# every tracked file that starts as a shell script, findings of any level.
#   usage: shellcheck_scripts.sh SOURCE_DIR
set -euo pipefail
cd "$1"
command -v shellcheck >/dev/null || { echo "missing shellcheck" >&2; exit 1; }
git rev-parse --show-toplevel >/dev/null 2>&1 || { echo "SKIP: not a git checkout"; exit 77; }
scripts=()
while IFS= read -r -d '' file; do
  [ -f "$file" ] || continue
  case $file in
    *.sh) scripts+=("$file") ;;
    *) if head -n 1 "$file" | grep -qE '^#! *(/usr)?/bin/(env +)?(ba|da)?sh\b'; then scripts+=("$file"); fi ;;
  esac
done < <(git ls-files -z)
echo "${#scripts[@]} scripts"
shellcheck -x --severity=style "${scripts[@]}"
