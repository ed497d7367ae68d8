#!/usr/bin/env bash
# Members and parameters follow the one naming convention of .clang-tidy, in
# every unit the build compiles (its compile_commands.json).
set -euo pipefail
root=${1:?source folder}
build=${2:?build folder}
[ -f "$build/compile_commands.json" ] || { echo "no compile_commands.json in $build"; exit 1; }
mapfile -t units < <(python3 - "$build/compile_commands.json" "$root" <<'PY'
import json, os, sys
root = os.path.realpath(sys.argv[2])
seen = set()
for entry in json.load(open(sys.argv[1])):
    f = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
    if f.startswith(root + "/") and "_autogen" not in f and f.endswith(".cpp") and f not in seen:
        seen.add(f)
        print(f)
PY
)
[ ${#units[@]} -gt 0 ] || { echo "no units of $root in the build"; exit 1; }
log=$(mktemp)
trap 'rm -f "$log"' EXIT
printf '%s\n' "${units[@]}" | xargs -P "$(nproc)" -n 8 clang-tidy -p "$build" --quiet >"$log" 2>&1 || true
if grep -E '(warning|error): .*\[readability-identifier-naming' "$log" | sort -u; then
  echo "FAIL: names above break the convention in .clang-tidy"
  exit 1
fi
if grep -qE ' error: ' "$log"; then
  grep -E ' error: ' "$log" | sort -u | head -20
  echo "FAIL: clang-tidy could not read some units"
  exit 1
fi
echo "ok: ${#units[@]} units follow the naming convention"
