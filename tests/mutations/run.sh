#!/usr/bin/env bash
# Makes small, plausible mistakes in the plug-in, one at a time, and checks
# that the suite fails on each. The mistakes are made in a scratch copy of the
# tree (the checkout is never touched): each is a perl substitution on one
# file; the copy is built, the suite run, and the file put back before the
# next. A mistake whose substitution no longer finds its text is reported as
# stale: the code moved, and the mistake must be written again.
#
#   tests/mutations/run.sh                 every mistake, the whole suite each
#   tests/mutations/run.sh -k culling      the mistakes whose name matches
#   tests/mutations/run.sh -R StateModel   only the tests matching, per mistake
#   tests/mutations/run.sh -l              list the mistakes
#
# Prints one line per mistake: caught (with the first failing tests),
# SURVIVED, stale, or skipped (a mistake only another platform can show).
# Exits 1 when a mistake survived or is stale. JOBS (6) sets the build's and
# ctest's parallelism; SCRATCH a folder to keep the copy in (else a temporary
# one, removed at the end).
set -u

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
jobs=${JOBS:-6}
filter=""
only=""
list=0
while getopts "k:R:l" opt; do
    case $opt in
        k) only=$OPTARG ;;
        R) filter=$OPTARG ;;
        l) list=1 ;;
        *) sed -n '2,20p' "$0"; exit 2 ;;
    esac
done

names=() files=() edits=() notes=()
# mistake NAME FILE PERL-SUBSTITUTION [NOTE]
# NOTE "windows" marks a mistake only the Windows build can show (files opened
# in text mode).
mistake() { names+=("$1"); files+=("$2"); edits+=("$3"); notes+=("${4:-}"); }

# ---- state an operation must leave alone, or puts in the wrong place -------
mistake depth-read-only-sets-depth-func state/FixedFunction.cpp \
    's/(glDepthMask\(readOnly \? GL_FALSE : GL_TRUE\);)/$1\n    glDepthFunc(GL_LEQUAL);/'
mistake line-smooth-smooths-points state/FixedFunction.cpp \
    's/(glEnable\(GL_LINE_SMOOTH\);)/$1\n        glEnable(GL_POINT_SMOOTH);/'
mistake lighting-off-resets-light-model state/FixedFunction.cpp \
    's/(glDisable\(GL_LIGHT0\);)/$1\n        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);/'
mistake light-sets-specular state/FixedFunction.cpp \
    's/(glLightfv\(GL_LIGHT0, GL_DIFFUSE, diffuseColor\);)/$1\n    glLightfv(GL_LIGHT0, GL_SPECULAR, diffuseColor);/'
mistake culling-chooses-face state/FixedFunction.cpp \
    's/(setCapability\(GL_CULL_FACE, enable\);)/$1\n    glCullFace(GL_BACK);/'
mistake clear-colour-green-blue-swapped context/Frame.cpp \
    's/static_cast<float>\(green\) \/ 255.0f,\s*static_cast<float>\(blue\) \/ 255.0f/static_cast<float>(blue) \/ 255.0f, static_cast<float>(green) \/ 255.0f/'
mistake context-clear-colour-green-blue-swapped context/Context.cpp \
    's/static_cast<float>\(m_clearColor\[1\]\) \/ 255.0f,\s*static_cast<float>\(m_clearColor\[2\]\) \/ 255.0f/static_cast<float>(m_clearColor[2]) \/ 255.0f, static_cast<float>(m_clearColor[1]) \/ 255.0f/'
mistake colour-cache-ignores-alpha state/FixedFunction.cpp \
    's/if \(!\(color != m_currentColor\) && m_colorLit\.Holds\(m_lightingEnabled\)\)/if ((color.ToARGB() & 0xffffffu) == (m_currentColor.ToARGB() & 0xffffffu) && m_colorLit.Holds(m_lightingEnabled))/'
mistake offset-uniform-through-16-bits state/FixedFunction.cpp \
    's/const float f = static_cast<float>\(offset\);/const float f = static_cast<float>(static_cast<std::int16_t>(offset));/'
mistake stipple-factor-through-8-bits state/FixedFunction.cpp \
    's/glLineStipple\(factor, pattern\);/glLineStipple(static_cast<std::uint8_t>(factor), pattern);/'
mistake line-width-clamped-to-1 state/FixedFunction.cpp \
    's/glLineWidth\(width\);/glLineWidth(width > 1.0f ? 1.0f : width);/'
mistake stage-5-binds-unit-1 state/TextureStages.cpp \
    's/ext::ActiveTexture\(static_cast<GLenum>\(stage\)\);\n    bindOnActiveUnit/ext::ActiveTexture(static_cast<GLenum>(stage & 3));\n    bindOnActiveUnit/'
mistake lighting-on-skips-depth-test state/FixedFunction.cpp \
    's/this->EnableDepthTest\(true\);\n        glEnable\(GL_LIGHT0\);/glEnable(GL_LIGHT0);/'
mistake decrement-culls-back-faces state/StencilPresets.cpp \
    's/(glStencilOp\(GL_KEEP, GL_KEEP, GL_DECR\);\n    glCullFace\()GL_FRONT/$1GL_BACK/'
mistake declaration-leaves-unit-texturing draw/BufferedDraw.cpp \
    's/glDisable\(GL_TEXTURE_2D\);/if (unit != 2) glDisable(GL_TEXTURE_2D);/'
mistake user-vertices-keep-normal-array draw/ImmediateDraw.cpp \
    's/    glDisableClientState\(GL_NORMAL_ARRAY\);\n    ReleaseArrays\(ARRAY_NORMAL\);/    ReleaseArrays(ARRAY_NORMAL);/'
mistake client-draw-keeps-buffer-zero draw/ImmediateDraw.cpp \
    's/            COGLRenderer::BindBuffer\(GL_ARRAY_BUFFER_ARB, m_arrayBuffer\);/            {}/'

# ---- the lifecycle -----------------------------------------------------------
mistake shutdown-keeps-context-current context/Frame.cpp \
    's/        wglMakeCurrent\(nullptr, nullptr\);\n//'
mistake destructor-clears-merged plugin/Plugin.cpp \
    's/glClear\(GL_COLOR_BUFFER_BIT\);\n    glClear\(GL_DEPTH_BUFFER_BIT\);\n    glClear\(GL_STENCIL_BUFFER_BIT\);/glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);/'
mistake destructor-clears-reordered plugin/Plugin.cpp \
    's/glClear\(GL_COLOR_BUFFER_BIT\);\n    glClear\(GL_DEPTH_BUFFER_BIT\);\n    glClear\(GL_STENCIL_BUFFER_BIT\);/glClear(GL_STENCIL_BUFFER_BIT);\n    glClear(GL_DEPTH_BUFFER_BIT);\n    glClear(GL_COLOR_BUFFER_BIT);/'
mistake context-box-only-when-deleted context/Frame.cpp \
    's/wglDeleteContext\(m_renderContext\);\n        m_renderContext = nullptr;\n/const bool deleted = wglDeleteContext(m_renderContext) != FALSE;\n        m_renderContext = nullptr;\n/; s/MessageBoxA\(nullptr, "wglMakeCurrent\(NULL, NULL\)"/if (deleted) MessageBoxA(nullptr, "wglMakeCurrent(NULL, NULL)"/'
mistake second-context-keeps-first-window context/Context.cpp \
    's/m_window = WindowFromDC\(m_deviceContext\);/if (m_window == nullptr) m_window = WindowFromDC(m_deviceContext);/'
mistake version-in-host-locale context/Version.cpp \
    's/    stream.imbue\(std::locale::classic\(\)\);\n//'

# ---- captures and textures -------------------------------------------------------
mistake bmp-last-block-not-flushed capture/Capture.cpp \
    's/    padded->Flush\(file\);\n//'
mistake ppm-last-block-not-flushed capture/Capture.cpp \
    's/    blocks.Flush\(file\);\n//'
mistake captures-in-text-mode capture/Capture.cpp \
    's/std::ios::binary \| std::ios::trunc/std::ios::trunc/g' windows
mistake offset-update-sends-first-pixels resources/OGLTexture.cpp \
    's/const CImageRows rows\(image.GetWidth\(\), area.Left\(\), area.Top\(\)\);/const CImageRows rows(image.GetWidth(), 0, 0);/'
mistake s3tc-mipmaps-plain-data-not-through-glu resources/OGLTexture.cpp \
    's/\} else if \(HasMipmaps\(\) && !HasAutoMipmaps\(\)\) \{/} else if (HasMipmaps() \&\& !HasAutoMipmaps() \&\& !IsCompressedFormat(GetFormat())) {/'
mistake zero-side-one-level-fewer resources/PixelFormats.cpp \
    's/std::int32_t count = 0;\n    while/std::int32_t count = (width < 1 || height < 1) ? -1 : 0;\n    while/'

# ---- what the renderer believes ---------------------------------------------------
mistake forget-buffer-keeps-array-binding plugin/Tracking.cpp \
    's/    if \(beliefs\.arrayBinding == name\)\n        beliefs\.arrayBinding = 0;\n//'
mistake declaration-keeps-lost-arrays draw/BufferedDraw.cpp \
    's/    ReleaseArrays\(ARRAY_ALL\);\n//'
mistake new-context-keeps-index-buffer context/Context.cpp \
    's/m_beliefs = TRendererBeliefs\{(.*?)\};/{ const GLuint kept = m_beliefs.indexBufferName; m_beliefs = TRendererBeliefs{$1}; m_beliefs.indexBufferName = kept; }/'
mistake user-vertices-texcoords-not-recorded draw/ImmediateDraw.cpp \
    's/    PointArray\(ARRAY_TEXCOORD, 0\);\n//'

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
if ! (cd "$src" && cmake --preset default >"$scratch/configure.log" 2>&1 &&
      cmake --build --preset default -j "$jobs" >"$scratch/build.log" 2>&1); then
    echo "the unchanged tree does not build: $scratch/build.log"; exit 2
fi

failed=0
for i in "${!names[@]}"; do
    name=${names[$i]} file=${files[$i]} edit=${edits[$i]} note=${notes[$i]}
    if [ -n "$only" ] && [[ "$name" != *"$only"* ]]; then continue; fi
    target="$src/$file"
    cp "$target" "$scratch/original"
    perl -0pi -e "$edit" "$target"
    if cmp -s "$target" "$scratch/original"; then
        printf '%-45s stale: the text to change is not in %s\n' "$name" "$file"
        failed=1
        continue
    fi
    if [ "$note" = windows ] && [ "$(uname -s)" = Linux ]; then
        printf '%-45s skipped: shows only in the Windows build (.ci/steps/60-windows.sh)\n' "$name"
        cp "$scratch/original" "$target"
        continue
    fi
    if ! (cd "$src" && cmake --build --preset default -j "$jobs" >"$scratch/build.log" 2>&1); then
        printf '%-45s stale: does not build (%s)\n' "$name" "$(grep -m1 'error' "$scratch/build.log")"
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
(cd "$src" && cmake --build --preset default -j "$jobs" >/dev/null 2>&1)
exit $failed
