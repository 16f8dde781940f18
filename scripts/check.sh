#!/usr/bin/env bash
# Static checks: the tree's formatting against .clang-format, then the curated
# clang-tidy (.clang-tidy) over the sources without Qt (boardlink, platform,
# the app cores, cli, tools). Fails on any finding; changes nothing.
# Usage: scripts/check.sh [BUILD_DIR] [format|tidy]
# BUILD_DIR (default build) is configured when it has no compile database yet;
# nothing needs to be built first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/build"}
only=${2:-}
cd "$root"
R57_WITH_CHECKS=1 scripts/setup.sh

failed=0

if [[ "$only" != tidy ]]; then
  echo "--- clang-format"
  # Every C++ file in the tree that git would keep (build folders are ignored).
  mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.h' '*.cpp')
  if ! clang-format --dry-run -Werror "${files[@]}"; then
    echo "formatting differs: clang-format -i FILE shows the fix" >&2
    failed=1
  fi
fi

if [[ "$only" != format ]]; then
  echo "--- clang-tidy"
  if [[ ! -f "$dir/compile_commands.json" ]]; then
    generator=()
    command -v ninja >/dev/null && generator=(-G Ninja)
    cmake -S "$root" -B "$dir" "${generator[@]}" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
  fi
  # The translation units of the sources without Qt (all but app/shell and
  # app/gui); their own headers are checked through them (HeaderFilterRegex).
  mapfile -t units < <(python3 - "$dir/compile_commands.json" "$root" <<'EOF'
import json, re, sys
database, root = sys.argv[1], sys.argv[2]
keep = re.compile(r"(boardlink/src|platform|cli|tools|app/(?!shell/|gui/)[^/]+)/")
for entry in sorted({e["file"] for e in json.load(open(database))}):
    path = entry[len(root) + 1:] if entry.startswith(root + "/") else None
    if path and keep.match(path):
        print(path)
EOF
  )
  echo "${#units[@]} files"
  if ! printf '%s\n' "${units[@]}" |
      xargs -P "$(nproc)" -n 4 clang-tidy -p "$dir" --quiet --warnings-as-errors='*' \
        2> >(grep -v ' warnings\? generated\.$' >&2); then
    echo "clang-tidy reported findings" >&2
    failed=1
  fi
fi

exit "$failed"
