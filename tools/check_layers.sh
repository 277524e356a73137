#!/usr/bin/env bash
# The layers of docs/DEVELOPING.md, checked on the #include lines: each
# folder may include its own headers, the folders named for it below, and
# the shared headers of the floor; any other include of ours fails the check.
# System and library headers (<...>) and a folder's own headers named without
# a folder ("Session.h" in bench/) are not ours to check.
#   tools/check_layers.sh [source-dir]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# The floor: the headers every layer above host/ may include. The renderer's
# class (each operation file defines members of it), the entry-point table,
# the table lookup, the declaration-type table the renderer's class holds
# records of, and the reading of a host's bool.
floor="plugin/OGLRenderer.h plugin/BoolArgument.h context/Extensions.h resources/TableLookup.h resources/DeclarationTypes.h"

# folder: what it may include besides itself (folders end in /, headers are
# named whole); "floor" stands for the headers above.
rules=(
    "platform:"
    "host:platform/"
    "resources:host/ platform/ floor"
    "context:host/ platform/ floor"
    "state:resources/ host/ platform/ floor"
    "draw:resources/ host/ platform/ floor plugin/DrawTracking.h"
    "capture:host/ platform/ plugin/OGLRenderer.h resources/PixelStore.h"
    "plugin:host/ platform/ floor"
    "examples:host/ platform/"
    "bench:host/ platform/"
)

failures=0
for rule in "${rules[@]}"; do
    folder=${rule%%:*}
    allowed="$folder/ ${rule#*:}"
    allowed=${allowed//floor/$floor}
    [ -d "$folder" ] || continue
    while IFS=: read -r file line include; do
        include=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<< "$include")
        case "$include" in */*) ;; *) continue ;; esac
        ok=false
        for entry in $allowed; do
            case "$entry" in
                */) [[ "$include" == "$entry"* ]] && ok=true ;;
                *) [ "$include" = "$entry" ] && ok=true ;;
            esac
        done
        if ! $ok; then
            echo "check_layers: $file:$line includes \"$include\", which $folder/ may not include" >&2
            failures=$((failures + 1))
        fi
    done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$folder" || true)
done

# The floor itself stands on host/ and platform/ alone.
for header in $floor; do
    while IFS=: read -r line include; do
        include=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<< "$include")
        case " $floor " in *" $include "*) continue ;; esac
        case "$include" in
            host/* | platform/*) ;;
            */*)
                echo "check_layers: $header:$line includes \"$include\", which a header of the floor may not include" >&2
                failures=$((failures + 1))
                ;;
        esac
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$header" || true)
done

if [ "$failures" -ne 0 ]; then
    echo "check_layers: $failures include(s) across the layers; see docs/DEVELOPING.md, The layers" >&2
    exit 1
fi
echo "check_layers: every include follows the layers"
