#!/usr/bin/env bash
# Fails naming each C++ file of src/, tests/ and bench/ that differs from .clang-format; mend with
#   tools/format/check_format.sh --fix     (or git clang-format --extensions cpp,h for a change)
set -euo pipefail
cd "$(dirname "$0")/../.."
fix=0
[ "${1:-}" = --fix ] && fix=1
command -v clang-format >/dev/null || { echo "clang-format is not installed" >&2; exit 1; }
mapfile -t files < <(find src tests bench \( -name '*.cpp' -o -name '*.h' \) -type f | sort)
if [ "$fix" = 1 ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
bad=()
for f in "${files[@]}"; do
    clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
    printf '%s\n' "${bad[@]}"
    echo "${#bad[@]} file(s) differ from .clang-format; run tools/format/check_format.sh --fix" >&2
    exit 1
fi
echo "format: ${#files[@]} files as .clang-format says"
