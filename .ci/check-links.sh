#!/usr/bin/env bash
# Every relative link of README.md and docs/*.md under the given folder (the
# repository, or the installed share/doc/VelkOpenGL) names a file or folder
# that exists there. Links to web pages and anchors within a page are not
# checked.
#   bash .ci/check-links.sh ROOT
set -euo pipefail
root=${1:?usage: check-links.sh ROOT}
status=0
checked=0
for page in "$root"/README.md "$root"/docs/*.md; do
    [ -e "$page" ] || continue
    dir=$(dirname "$page")
    # Inline links and images, [text](target) and ![alt](target), outside
    # code spans.
    while IFS= read -r target; do
        target=${target%%#*}
        target=${target%% *}
        case "$target" in ''|http://*|https://*|mailto:*) continue ;; esac
        checked=$((checked + 1))
        if [ ! -e "$dir/$target" ]; then
            echo "check-links: ${page#"$root"/} links to $target, which is not in $root" >&2
            status=1
        fi
    done < <(sed 's/`[^`]*`//g' "$page" | grep -o '\](\([^)]*\))' | sed 's/^](//; s/)$//')
done
[ "$checked" -gt 0 ] || { echo "check-links: no link found under $root" >&2; exit 1; }
if [ "$status" -eq 0 ]; then
    echo "check-links: $checked links under $root resolve"
fi
exit "$status"
