#!/usr/bin/env bash
# CI: the installed package as a host developer meets it. cmake --install
# into a scratch prefix; the host project outside the repository (the
# installed examples/host_project, copied out with examples/minimal_host.cpp)
# is configured with find_package from that prefix alone and built; then the
# prefix is moved away and both programs run from their own folder
# (velkopengl_deploy put the plug-in and the libraries beside them): the
# minimal host's quad and the guide's shadow recipe (shadow_host checks its
# pixels). The minimal host is built again with the guide's plain compiler
# line and with pkg-config, every relative link of the installed README and
# docs must resolve, ./setup.sh demo runs from another folder with a
# relative --output, and cpack makes the .tar.gz.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/env.sh

cmake --preset default
cmake --build --preset default -j "$JOBS"

bash .ci/check-links.sh .

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
cmake --install build/default --prefix "$prefix" > "$scratch/install.log"
for f in include/VelkOpenGL/host/Corvale.h include/VelkOpenGL/host/Renderer.h include/VelkOpenGL/platform/Win32.h \
         lib/libCorvale.so lib/libVelkPlatform.so lib/libVelkOpenGL.so lib/pkgconfig/velkopengl.pc \
         lib/cmake/VelkOpenGL/VelkOpenGLConfig.cmake share/doc/VelkOpenGL/docs/HOST_GUIDE.md \
         share/doc/VelkOpenGL/examples/minimal_host.cpp share/doc/VelkOpenGL/examples/host_project/CMakeLists.txt; do
    [ -e "$prefix/$f" ] || { echo "55-install: $f is not installed" >&2; exit 1; }
done
# No header at the top of include/, where an engine's own folders would be.
if [ -n "$(ls "$prefix/include" | grep -vx VelkOpenGL)" ]; then
    echo "55-install: include/ holds more than VelkOpenGL/: $(ls "$prefix/include" | xargs)" >&2
    exit 1
fi
bash .ci/check-links.sh "$prefix/share/doc/VelkOpenGL"

# The host project, away from the repository: only the prefix is known to it.
examples="$scratch/examples"
cp -r "$prefix/share/doc/VelkOpenGL/examples" "$examples"
project="$examples/host_project"
cmake -S "$project" -B "$project/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF > "$scratch/host-configure.log"
cmake --build "$project/build"
if grep -rq "$PWD" "$project/build/build.ninja"; then
    echo "55-install: the host project reaches into the source tree" >&2
    grep -n "$PWD" "$project/build/build.ninja" | head -5 >&2
    exit 1
fi
# The programs keep no path of the build machine: with the prefix moved away
# they still load the plug-in, from beside themselves.
for program in minimal_host shadow_host; do
    if strings -a "$project/build/$program" | grep -F -- "$prefix"; then
        echo "55-install: $program holds the path of the package ($prefix)" >&2
        exit 1
    fi
done
mv "$prefix" "$scratch/prefix-moved"
(cd "$scratch" && "$project/build/minimal_host")
[ -s "$scratch/minimal_host.bmp" ] || { echo "55-install: no capture" >&2; exit 1; }
(cd "$scratch" && "$project/build/shadow_host") > "$scratch/shadow.log" ||
    { cat "$scratch/shadow.log" >&2; echo "55-install: shadow_host drew the recipe wrong" >&2; exit 1; }
grep 'family' "$scratch/shadow.log"
mv "$scratch/prefix-moved" "$prefix"

# The plain compiler line of the guide, and the same through pkg-config.
g++ -std=c++17 -I"$prefix/include/VelkOpenGL" "$examples/minimal_host.cpp" -o "$scratch/minimal_host_plain" \
    -L"$prefix/lib" -lCorvale -lVelkPlatform -Wl,-rpath,"$prefix/lib"
(cd "$scratch" && ./minimal_host_plain "$prefix/lib/libVelkOpenGL.so" plain.bmp)
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
# shellcheck disable=SC2046
g++ -std=c++17 $(pkg-config --cflags velkopengl) "$project/shadow_host.cpp" -o "$scratch/shadow_host_pc" \
    $(pkg-config --libs velkopengl) -Wl,-rpath,"$(pkg-config --variable=libdir velkopengl)"
(cd "$scratch" && ./shadow_host_pc "$(pkg-config --variable=plugin velkopengl)") > "$scratch/shadow-pc.log" ||
    { cat "$scratch/shadow-pc.log" >&2; echo "55-install: the pkg-config build drew the recipe wrong" >&2; exit 1; }

# ./setup.sh demo from another folder: a relative --output is the caller's.
repo=$PWD
(cd "$scratch" && "$repo/setup.sh" demo --frames 2 --size 64x48 --output relative.bmp > "$scratch/demo.log" 2>&1) ||
    { cat "$scratch/demo.log" >&2; exit 1; }
[ -s "$scratch/relative.bmp" ] && [ -s "$scratch/relativeCapture.ppm" ] ||
    { echo "55-install: ./setup.sh demo did not write --output relative.bmp in the caller's folder" >&2; exit 1; }

# The Linux package.
(cd build/default && cpack -G TGZ -B "$scratch/package" > "$scratch/cpack.log")
tarball=$(ls "$scratch"/package/VelkOpenGL-*.tar.gz)
tar -tzf "$tarball" > "$scratch/contents.txt"
for f in include/VelkOpenGL/host/Corvale.h lib/libVelkOpenGL.so lib/libCorvale.so lib/cmake/VelkOpenGL/VelkOpenGLConfig.cmake \
         lib/pkgconfig/velkopengl.pc share/doc/VelkOpenGL/examples/host_project/shadow_host.cpp; do
    grep -q "/$f\$" "$scratch/contents.txt" || { echo "55-install: $f is not in $tarball" >&2; exit 1; }
done
mkdir -p build/packages
cp "$tarball" build/packages/
echo "55-install: build/packages/$(basename "$tarball")"
