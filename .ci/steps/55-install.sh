#!/usr/bin/env bash
# CI: the installed package as a host developer meets it. cmake --install
# into a scratch prefix; a host project outside the repository (the
# installed minimal_host, copied out) is configured with find_package from
# that prefix alone, built, and run: it loads the installed plug-in and
# draws. The same program is built again with a plain compiler line as
# docs/HOST_GUIDE.md gives it, and ./setup.sh demo is run from another
# folder with a relative --output. Then cpack makes the .tar.gz.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/env.sh

cmake --preset default
cmake --build --preset default -j "$JOBS"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
cmake --install build/default --prefix "$prefix" > "$scratch/install.log"
for f in include/host/Corvale.h include/host/Renderer.h include/platform/Win32.h \
         lib/libCorvale.so lib/libVelkPlatform.so lib/libVelkOpenGL.so \
         lib/cmake/VelkOpenGL/VelkOpenGLConfig.cmake share/doc/VelkOpenGL/docs/HOST_GUIDE.md; do
    [ -e "$prefix/$f" ] || { echo "55-install: $f is not installed" >&2; exit 1; }
done

# The host project, away from the repository: only the prefix is known to it.
project="$scratch/host"
cp -r "$prefix/share/doc/VelkOpenGL/minimal_host" "$project"
cmake -S "$project" -B "$project/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF > "$scratch/host-configure.log"
cmake --build "$project/build"
if grep -rq "$PWD" "$project/build/build.ninja"; then
    echo "55-install: the host project reaches into the source tree" >&2
    grep -n "$PWD" "$project/build/build.ninja" | head -5 >&2
    exit 1
fi
(cd "$scratch" && "$project/build/minimal_host")
[ -s "$scratch/minimal_host.bmp" ] || { echo "55-install: no capture" >&2; exit 1; }

# The plain compiler line of the guide.
g++ -std=c++17 -I"$prefix/include" "$project/minimal_host.cpp" -o "$scratch/minimal_host_plain" \
    -L"$prefix/lib" -lCorvale -lVelkPlatform -Wl,-rpath,"$prefix/lib"
(cd "$scratch" && ./minimal_host_plain "$prefix/lib/libVelkOpenGL.so" plain.bmp)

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
for f in include/host/Corvale.h lib/libVelkOpenGL.so lib/libCorvale.so lib/cmake/VelkOpenGL/VelkOpenGLConfig.cmake; do
    grep -q "/$f\$" "$scratch/contents.txt" || { echo "55-install: $f is not in $tarball" >&2; exit 1; }
done
mkdir -p build/packages
cp "$tarball" build/packages/
echo "55-install: build/packages/$(basename "$tarball")"
