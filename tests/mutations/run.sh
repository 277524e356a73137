#!/usr/bin/env bash
# Makes small, plausible mistakes in the plug-in, one at a time, and checks
# that the suite fails on each. The mistakes are made in a scratch copy of the
# tree (the checkout is never touched): each is one or more Perl
# substitutions on one file, every pattern of which must match exactly once;
# the copy is built, the suite run, and the file put back before the next. A
# mistake whose pattern matches nothing or more than once, or that no longer
# builds, is NOT APPLIED: the code moved, and the mistake must be written
# again. It is never counted as caught.
#
#   tests/mutations/run.sh                 every mistake, the whole suite each
#   tests/mutations/run.sh -k culling      the mistakes whose name matches
#   tests/mutations/run.sh -R StateModel   only the tests matching, per mistake
#   tests/mutations/run.sh -c              only check that every mistake applies
#   tests/mutations/run.sh -l              list the mistakes
#
# Prints one line per mistake: caught (with the first failing tests),
# SURVIVED, NOT APPLIED, or skipped (a mistake only another platform can
# show). Exits 1 when a mistake survived or was not applied. JOBS (6) sets
# the build's and ctest's parallelism; SCRATCH a folder to keep the copy in
# (else a temporary one, removed at the end).
set -u

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
jobs=${JOBS:-6}
filter=""
only=""
list=0
check=0
while getopts "k:R:lc" opt; do
    case $opt in
        k) only=$OPTARG ;;
        R) filter=$OPTARG ;;
        l) list=1 ;;
        c) check=1 ;;
        *) sed -n '2,22p' "$0"; exit 2 ;;
    esac
done

names=() files=() edits=() notes=()
# mistake NAME FILE PATTERN REPLACEMENT [PATTERN REPLACEMENT ...]
# Each PATTERN is a Perl regular expression over the whole file (\n matches
# the line ends) and must match exactly once: a pattern that matches nothing,
# or more than one place, leaves the mistake not applied, and the run says so
# and fails, rather than build and test a tree with no mistake in it. The
# REPLACEMENT is Perl's replacement text ($1, \n). Patterns match the code
# that does the thing, not comments. With NOTE=windows before the call the
# mistake is one only the Windows build can show (files opened in text mode).
sep=$'\x1f'
mistake() {
    local name=$1 file=$2
    shift 2
    if [ $(($# % 2)) -ne 0 ] || [ $# -eq 0 ]; then
        echo "mistake $name: patterns and replacements must come in pairs" >&2; exit 2
    fi
    local joined="" part
    for part in "$@"; do joined+="$part$sep"; done
    names+=("$name"); files+=("$file"); edits+=("$joined"); notes+=("${NOTE:-}")
}

# Applies edit number $1 to file $2; prints how often each pattern matched
# and fails unless every one matched exactly once (the file is then
# untouched).
apply() {
    local -a parts
    IFS=$sep read -r -d '' -a parts <<<"${edits[$1]}" || true
    # here-strings end in a newline: the last element is that newline alone.
    unset 'parts[${#parts[@]}-1]'
    perl -e '
        my $file = shift;
        open(my $in, "<", $file) or die "$file: $!\n";
        local $/; my $text = <$in>; close $in;
        my @counts; my $ok = 1;
        while (@ARGV) {
            my ($pattern, $replacement) = splice(@ARGV, 0, 2);
            my $n = 0;
            $n++ while $text =~ /$pattern/g;
            push @counts, $n;
            $ok = 0 if $n != 1;
            # The replacement is read as a double-quoted string after the
            # match, so that $1 and \n mean what they mean in s///.
            $text =~ s/$pattern/"qq\x01$replacement\x01"/ee if $n == 1;
        }
        print join(",", @counts), "\n";
        exit 3 unless $ok;
        open(my $out, ">", $file) or die "$file: $!\n";
        print $out $text; close $out or die "$file: $!\n";
    ' "$2" "${parts[@]}"
}
# ---- state an operation must leave alone, or puts in the wrong place -------
mistake depth-read-only-sets-depth-func state/FixedFunction.cpp \
    '(glDepthMask\([^;]*readOnly[^;]*\? GL_FALSE : GL_TRUE\);)' '$1\n    glDepthFunc(GL_LEQUAL);'
mistake line-smooth-smooths-points state/FixedFunction.cpp \
    '(glEnable\(GL_LINE_SMOOTH\);)' '$1\n        glEnable(GL_POINT_SMOOTH);'
mistake lighting-off-resets-light-model state/FixedFunction.cpp \
    '(glDisable\(GL_LIGHT0\);)' '$1\n        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);'
mistake light-sets-specular state/FixedFunction.cpp \
    '(glLightfv\(GL_LIGHT0, GL_DIFFUSE, (\w+)\);)' '$1\n    glLightfv(GL_LIGHT0, GL_SPECULAR, $2);'
mistake culling-chooses-face state/FixedFunction.cpp \
    '(SwitchCapability\(GL_CULL_FACE, [^;]*\);)' '$1\n    glCullFace(GL_BACK);'
mistake clear-colour-green-blue-swapped context/Frame.cpp \
    'static_cast<float>\(green\) / 255\.0f,(\s*)static_cast<float>\(blue\) / 255\.0f' \
    'static_cast<float>(blue) / 255.0f,$1static_cast<float>(green) / 255.0f'
mistake context-clear-colour-green-blue-swapped context/Context.cpp \
    '(glClearColor\([^;]*?)(static_cast<float>\([^()]*\[1\]\) / 255\.0f),(\s*)(static_cast<float>\([^()]*\[2\]\) / 255\.0f)' \
    '$1$4,$3$2'
mistake colour-cache-ignores-alpha state/FixedFunction.cpp \
    'if \(!\(color != ([^()]+)\) &&' 'if ((color.ToARGB() & 0xffffffu) == ($1.ToARGB() & 0xffffffu) &&'
mistake offset-uniform-through-16-bits state/FixedFunction.cpp \
    'const float f = static_cast<float>\(offset\);' 'const float f = static_cast<float>(static_cast<std::int16_t>(offset));'
mistake stipple-factor-through-8-bits state/FixedFunction.cpp \
    'glLineStipple\(factor, pattern\);' 'glLineStipple(static_cast<std::uint8_t>(factor), pattern);'
mistake line-width-clamped-to-1 state/FixedFunction.cpp \
    'glLineWidth\(width\);' 'glLineWidth(width > 1.0f ? 1.0f : width);'
mistake stage-5-binds-unit-1 state/TextureStages.cpp \
    'ext::ActiveTexture\(static_cast<GLenum>\(stage\)\);(\s*BindOnActiveUnit\()' \
    'ext::ActiveTexture(static_cast<GLenum>(stage & 3));$1'
mistake lighting-on-skips-depth-test state/FixedFunction.cpp \
    'this->EnableDepthTest\(true\);\s*(glEnable\(GL_LIGHT0\);)' '$1'
mistake decrement-culls-back-faces state/StencilPresets.cpp \
    '(glStencilOp\(GL_KEEP, GL_KEEP, GL_DECR\);\s*glCullFace\()GL_FRONT' '${1}GL_BACK'
mistake declaration-leaves-unit-texturing draw/BufferedDraw.cpp \
    'glDisable\(GL_TEXTURE_2D\);' 'if (unit != 2) glDisable(GL_TEXTURE_2D);'
# The normal array DrawIndexedUserVertices switches off (the one draw that
# makes a client-memory draw of indices).
mistake user-vertices-keep-normal-array draw/ImmediateDraw.cpp \
    '(CClientMemoryDraw clientMemory\(true\);[^{}]*?)\n\s*SwitchArrays\(ARRAY_NORMAL, false\);' '$1'
mistake client-draw-keeps-buffer-zero draw/ImmediateDraw.cpp \
    'COGLRenderer::BindBuffer\(GL_ARRAY_BUFFER_ARB, m_arrayBuffer\);' '{}'

# ---- the lifecycle -----------------------------------------------------------
mistake shutdown-keeps-context-current context/Frame.cpp \
    '\n\s*wglMakeCurrent\(nullptr, nullptr\);' ''
mistake destructor-clears-merged plugin/Plugin.cpp \
    'glClear\(GL_COLOR_BUFFER_BIT\);\n\s*glClear\(GL_DEPTH_BUFFER_BIT\);\n\s*glClear\(GL_STENCIL_BUFFER_BIT\);' \
    'glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);'
mistake destructor-clears-reordered plugin/Plugin.cpp \
    'glClear\(GL_COLOR_BUFFER_BIT\);\n(\s*)glClear\(GL_DEPTH_BUFFER_BIT\);\n\s*glClear\(GL_STENCIL_BUFFER_BIT\);' \
    'glClear(GL_STENCIL_BUFFER_BIT);\n$1glClear(GL_DEPTH_BUFFER_BIT);\n$1glClear(GL_COLOR_BUFFER_BIT);'
# Shutdown's deletion is the one followed by forgetting the handle.
mistake context-box-only-when-deleted context/Frame.cpp \
    'wglDeleteContext\(m_renderContext\);(\s*m_renderContext = nullptr;)' \
    'const bool deleted = wglDeleteContext(m_renderContext) != FALSE;$1' \
    'MessageBoxA\(nullptr, "wglMakeCurrent\(NULL, NULL\)"' \
    'if (deleted) MessageBoxA(nullptr, "wglMakeCurrent(NULL, NULL)"'
mistake second-context-keeps-first-window context/Context.cpp \
    '(m_window = window;)' 'if (m_window == nullptr) $1'
# The version text read by a stream in the host's global locale, instead of
# by the locale-free reader.
mistake version-in-host-locale context/Version.cpp \
    '#include <charconv>' '#include <charconv>\n#include <sstream>\n#include <string>' \
    'const std::from_chars_result read = std::from_chars\(start, p, version\);\s*if \(read\.ec != std::errc\(\) \|\| read\.ptr != p\)' \
    'std::istringstream stream(std::string(start, p));\n    stream >> version;\n    if (stream.fail())'

# ---- captures and textures -------------------------------------------------------
# The capture goes out in bands of rows; the last, partial band is dropped.
mistake bmp-last-block-not-flushed capture/Capture.cpp \
    'for \(std::size_t y = 0; y < size\.height; y \+= bandRows\)' \
    'for (std::size_t y = 0; y + bandRows <= size.height; y += bandRows)'
mistake ppm-last-block-not-flushed capture/Capture.cpp \
    'for \(std::size_t top = size\.height; top > 0;\)' 'for (std::size_t top = size.height; top >= bandRows;)'
NOTE=windows mistake captures-in-text-mode capture/Capture.cpp \
    'std::fopen\(name, "wb"\)' 'std::fopen(name, "w")'
# A rectangle read in place from the image, without skipping to its corner.
mistake offset-update-sends-first-pixels resources/OGLTexture.cpp \
    '(inPlace \? TPixelRows\{1, image\.GetWidth\(\), )area\.Left\(\), area\.Top\(\)\}' \
    '${1}0, 0}'
mistake s3tc-mipmaps-plain-data-not-through-glu resources/OGLTexture.cpp \
    ': HasMipmaps\(\) && !HasAutoMipmaps\(\) \?' \
    ': HasMipmaps() && !HasAutoMipmaps() && !IsCompressedFormat(GetFormat()) ?'
mistake zero-side-one-level-fewer resources/PixelFormats.cpp \
    'std::int32_t count = 0;(\s*while \(width > 1 \|\| height > 1\))' \
    'std::int32_t count = (width < 1 || height < 1) ? -1 : 0;$1'

# ---- what the renderer believes ---------------------------------------------------
mistake forget-buffer-keeps-array-binding plugin/Tracking.cpp \
    '\n\s*if \(beliefs\.arrayBinding == name\)\n\s*beliefs\.arrayBinding = 0;' ''
# SwitchArrays lets go of the lost arrays it switches; SetDeclaration's call
# is made to keep them lost.
mistake declaration-keeps-lost-arrays draw/BufferedDraw.cpp \
    '\n(\s*)(SwitchArrays\(ARRAY_ALL, false\);)' \
    '\n$1const std::uint8_t lostBefore = m_beliefs.arraysLost;\n$1$2\n$1m_beliefs.arraysLost = lostBefore;'
mistake new-context-keeps-index-buffer context/Context.cpp \
    '(m_beliefs = TRendererBeliefs\{\+\+s_contextsMade, maxTextureSize, VertexStrideLimit\(\))\};' \
    '$1, m_beliefs.indexBufferName};'
# The texture-coordinate array switched on by hand: OpenGL gets the same
# calls, the renderer records nothing of the array.
mistake user-vertices-texcoords-not-recorded draw/ImmediateDraw.cpp \
    'SwitchArrays\(ARRAY_TEXCOORD, true\);' \
    'if (ext::glClientActiveTextureARB)\n        ext::glClientActiveTextureARB(GL_TEXTURE0_ARB);\n    glEnableClientState(GL_TEXTURE_COORD_ARRAY);'

if [ "$list" = 1 ]; then
    for i in "${!names[@]}"; do printf '%-45s %s\n' "${names[$i]}" "${files[$i]}"; done
    exit 0
fi

scratch=${SCRATCH:-}
if [ -z "$scratch" ]; then
    scratch=$(mktemp -d /tmp/velk-mutations-XXXXXX)
    trap 'rm -rf "$scratch"' EXIT
fi
src="$scratch/src"
mkdir -p "$src"
# The tree as it is now, build folders and git data left out.
(cd "$root" && tar --exclude=./build --exclude=./.git -cf - .) | (cd "$src" && tar -xf -)
export LP_NUM_THREADS=2
if [ "$check" = 0 ] && ! (cd "$src" && cmake --preset default >"$scratch/configure.log" 2>&1 &&
      cmake --build --preset default -j "$jobs" >"$scratch/build.log" 2>&1); then
    echo "the unchanged tree does not build: $scratch/build.log"; exit 2
fi

failed=0
for i in "${!names[@]}"; do
    name=${names[$i]} file=${files[$i]} edit=${edits[$i]} note=${notes[$i]}
    if [ -n "$only" ] && [[ "$name" != *"$only"* ]]; then continue; fi
    target="$src/$file"
    cp "$target" "$scratch/original"
    if ! counts=$(apply "$i" "$target"); then
        printf '%-45s NOT APPLIED: its patterns match %s times in %s (each must match once)\n' \
            "$name" "$counts" "$file"
        cp "$scratch/original" "$target"
        failed=1
        continue
    fi
    if [ "$check" = 1 ]; then
        printf '%-45s applies\n' "$name"
        cp "$scratch/original" "$target"
        continue
    fi
    if [ "$note" = windows ] && [ "$(uname -s)" = Linux ]; then
        printf '%-45s skipped: shows only in the Windows build (.ci/steps/60-windows.sh)\n' "$name"
        cp "$scratch/original" "$target"
        continue
    fi
    if ! (cd "$src" && cmake --build --preset default -j "$jobs" >"$scratch/build.log" 2>&1); then
        printf '%-45s NOT APPLIED: does not build (%s)\n' "$name" "$(grep -m1 'error' "$scratch/build.log")"
        failed=1
    else
        args=(--preset default -j "$jobs" --timeout 120)
        [ -n "$filter" ] && args+=(-R "$filter")
        (cd "$src" && ctest "${args[@]}" >"$scratch/ctest.log" 2>&1)
        # The names under ctest's "The following tests FAILED:".
        awk '/The following tests FAILED:/ {on = 1; next} on && / - / {print $3}' "$scratch/ctest.log" >"$scratch/failed.txt"
        count=$(wc -l <"$scratch/failed.txt")
        caught=$(head -3 "$scratch/failed.txt" | paste -sd' ')
        if [ "$count" -gt 0 ]; then
            model=""
            grep -q 'StateModel' "$scratch/failed.txt" && model=" [state model]"
            printf '%-45s caught by %d%s: %s\n' "$name" "$count" "$model" "$caught"
        else
            printf '%-45s SURVIVED\n' "$name"
            failed=1
        fi
    fi
    cp "$scratch/original" "$target"
done
# Leave the copy's build as the tree is.
[ "$check" = 0 ] && (cd "$src" && cmake --build --preset default -j "$jobs" >/dev/null 2>&1)
exit $failed
