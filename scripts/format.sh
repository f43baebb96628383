#!/usr/bin/env bash
# Checks that every C++ source of ours is formatted as .clang-format says; `--fix` rewrites them.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
mode=(--dry-run -Werror)
if [[ ${1:-} == --fix ]]; then
    mode=(-i)
fi

# Tracked files and new ones not yet added, outside any build tree.
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- \
    '*.cpp' '*.cc' '*.h' '*.hpp' '*.inl' | grep -v -E '^build/' | sort -u)
if ((${#files[@]} == 0)); then
    exit 0
fi
clang-format-14 --style=file "${mode[@]}" "${files[@]}"
