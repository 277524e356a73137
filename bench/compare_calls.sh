#!/usr/bin/env bash
# Checks that the ways of a workload issue the same OpenGL calls: records one
# iteration of each under apitrace and compares the calls after the set-up
# (from the first glFinish on; buffer names are not compared, each way has
# its own buffers, nor addresses, each process its own: the EGL objects
# of the teardown, mapped stores).
#
#   bench/compare_calls.sh <workload> [ways] [velk_bench]
#   e.g. bench/compare_calls.sh buffered_1000_meshes "plugin raw floor"
#
# The first iteration may differ by what a cache decides on a first call
# (SetDepthBias's one glEnable, SetColor's cached colour); the output says
# where.
#
# realistic_frame makes its resources after the first glFinish and ends its
# frame with one: only the frame itself is compared, from the glFinish that
# ends the set-up to the one that ends the frame (the ways make and delete
# their buffers and textures differently, one at a time or all at once).
# buffered_1000_meshes makes its meshes after the first glFinish too (the
# plug-in a buffer at a time, filled by Lock, raw all at once): only the
# iteration is compared, from its first call (SetDeclaration's glColor4f) to
# the glFinish that ends it.
#
# What the ways issue differently, beyond the first iteration's caches:
# - arrays_pn_100, arrays_pn_100k: the plug-in switches off the colour and
#   texture-coordinate arrays (the latter on client unit 0, selected first)
#   and points its own copies; raw binds buffer 0 on both targets and points
#   the host's records.
# - user_indexed_300, user_indexed_300_bound: outside the timed loop only (the
#   plug-in's declaration and buffers set up before it, its
#   SetDeclaration(nullptr) after it).
# - the texture uploads: the binding read and the unpack state saved, set and
#   put back around the upload.
# Every texture-coordinate array a way switches is client unit 0's, selected
# with glClientActiveTextureARB(GL_TEXTURE0) just before, in every way: the
# plug-in must, since a host may leave another unit client-active.
set -euo pipefail
cd "$(dirname "$0")/.."

workload=$1
ways=${2:-"plugin raw floor"}
bench=${3:-./build/release/bench/velk_bench}
work=$(mktemp -d /tmp/velk_calls.XXXXXX)
export LP_NUM_THREADS=2

for way in $ways; do
    apitrace trace --api egl -o "$work/$way.trace" "$bench" --benchmark_filter="^$workload/$way/" \
        --benchmark_repetitions=1 --benchmark_enable_random_interleaving=false --velk_iterations=1 >/dev/null 2>&1
    case $workload in
    realistic_frame) window='/^glFinish()/ { n++ } n == 2 || (n == 3 && /^glFinish()/)' ;;
    buffered_1000_meshes)
        window='/^glFinish()/ { n++ } n == 1 && /^glColor4f\(red = 1, green = 1, blue = 1, alpha = 1\)/ { on = 1 }
                on && (n == 1 || (n == 2 && /^glFinish()/))' ;;
    *) window='/^glFinish()/ { n++ } n >= 1' ;;
    esac
    apitrace dump --call-nos=no "$work/$way.trace" | awk "$window" |
        sed -E 's/(buffer|texture) = [0-9]+/\1 = N/; s/0x[0-9a-f]{8,}/ADDRESS/g' > "$work/$way.txt"
done
set -- $ways
first=$1
shift
status=0
echo "$first: $(wc -l < "$work/$first.txt") calls"
for way in "$@"; do
    if diff -q "$work/$first.txt" "$work/$way.txt" >/dev/null; then
        echo "$way: the same calls"
    else
        echo "$way: differs from $first:"
        diff "$work/$first.txt" "$work/$way.txt" | head -20
        status=1
    fi
done
rm -rf "$work"
exit $status
