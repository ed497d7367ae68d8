#!/usr/bin/env bash
# Members and parameters are named as .clang-tidy says (one convention for the
# whole program), checked by clang-tidy on every source file this build
# compiles, with the flags it compiles them with; headers are checked through
# the sources that include them.
set -euo pipefail
root=${1:?source folder}
build=${2:?build folder with compile_commands.json}
root=$(cd "$root" && pwd)
build=$(cd "$build" && pwd)
[ -f "$build/compile_commands.json" ] || { echo "FAIL: no $build/compile_commands.json"; exit 1; }

# Our own sources only: not what the build generates (moc, configured files).
mapfile -t files < <(python3 - "$root" "$build" <<'EOF'
import json, os, sys
root, build = sys.argv[1], sys.argv[2]
seen = set()
for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    # C++ only: the convention is this program's C++ one (the test interposer is C).
    if path.endswith(".cpp") and path.startswith(root + "/") and not path.startswith(build + "/") and path not in seen:
        seen.add(path)
        print(path)
EOF
)
# A build that compiles none of the core's sources would check nothing.
printf '%s\n' "${files[@]}" | grep -q '/engine/VoxCore\.cpp$' || {
  echo "FAIL: engine/VoxCore.cpp is not among the ${#files[@]} files compiled by $build"
  exit 1
}

out=$(mktemp)
trap 'rm -f "$out"' EXIT
status=0
printf '%s\0' "${files[@]}" |
  xargs -0 -n 4 -P "$(nproc)" clang-tidy -p "$build" -quiet --use-color=false --extra-arg=-Wno-error \
    >"$out" 2>&1 || status=$?
# What counts: a name against the convention, or a file clang could not
# compile (then its names went unchecked). The compiler's other warnings are
# the build's business: clang's own (missing braces, say) are not turned into
# errors here by the build's -Werror.
if grep -E '\[readability-identifier-naming' "$out"; then
  echo "FAIL: the names above do not follow .clang-tidy's convention"
  exit 1
fi
if grep -E ': error: .*\[clang-diagnostic-error\]|: fatal error:|^Error while processing' "$out"; then
  echo "FAIL: clang-tidy could not compile the files above"
  exit 1
fi
if [ "$status" -ne 0 ]; then
  tail -n 40 "$out"
  echo "FAIL: clang-tidy failed (status $status)"
  exit 1
fi
echo "ok: names in ${#files[@]} files follow .clang-tidy's convention"
