#!/usr/bin/env bash
# Checks that every project include points down the layers:
#   app -> dialogs -> controls, data | export -> depreciation -> db -> platform
# and that the layers below controls use no Qt and no conditional compilation
# (what differs between systems belongs to platform/). Prints each include
# that breaks the rule with its file and line, and fails if there is one.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# What each folder may include besides itself.
declare -A allowed=(
    [platform]=""
    [db]="platform"
    [depreciation]="db platform"
    [data]="depreciation db platform"
    [export]="depreciation db platform"
    [controls]="platform"
    [dialogs]="controls data export depreciation db platform"
    [app]="dialogs controls data export depreciation db platform"
    [server]="platform"
    [tools]="app dialogs controls data export depreciation db platform"
)
# Layers that must stay free of Qt (the command-line export runs without it).
no_qt=(platform db depreciation data export server)

failures=0
fail() {
    printf '%s\n' "$*" >&2
    failures=$((failures + 1))
}

for folder in "${!allowed[@]}"; do
    [ -d "$folder" ] || continue
    while IFS=: read -r file line target; do
        [ "$target" = "$folder" ] && continue
        case " ${allowed[$folder]} " in
            *" $target "*) ;;
            *) fail "$file:$line: $folder/ must not include $target/ (it is not below $folder/)" ;;
        esac
    done < <(grep -rnoE --include='*.h' --include='*.cpp' '^\s*#\s*include\s+"[a-z_]+/' "$folder" |
        sed -E 's/^([^:]+):([0-9]+):.*"([a-z_]+)\/$/\1:\2:\3/')
done

for folder in "${no_qt[@]}"; do
    [ -d "$folder" ] || continue
    while IFS= read -r hit; do
        fail "$hit: $folder/ must not use Qt"
    done < <(grep -rnE --include='*.h' --include='*.cpp' '^\s*#\s*include\s+<Q' "$folder" || true)
done

for folder in "${!allowed[@]}"; do
    [ "$folder" = platform ] && continue
    [ -d "$folder" ] || continue
    while IFS= read -r hit; do
        fail "$hit: conditional compilation belongs to platform/"
    done < <(grep -rnE --include='*.h' --include='*.cpp' '^\s*#\s*(if|ifdef|ifndef|elif)\b' "$folder" || true)
done

if [ "$failures" -gt 0 ]; then
    printf '%d include(s) break the layering\n' "$failures" >&2
    exit 1
fi
printf 'Layers: every include points down\n' >&2
