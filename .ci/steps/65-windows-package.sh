#!/usr/bin/env bash
# CI: the Windows .zip, from the build of 60-windows.sh (build/windows): the
# plug-in, Corvale.dll, the sample host and every runtime DLL of the build in
# bin/, the import libraries, headers and CMake package files beside them.
set -euo pipefail
cd "$(dirname "$0")/../.."

source .ci/packages.sh
velk_install_missing g++-mingw-w64-i686 unzip
cmake --preset windows
cmake --build --preset windows -j "${JOBS:-$(nproc)}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd build/windows && cpack -G ZIP -B "$scratch" > "$scratch/cpack.log")
zip=$(ls "$scratch"/VelkOpenGL-*.zip)
unzip -Z1 "$zip" > "$scratch/contents.txt"
fail() { echo "65-windows-package: $*" >&2; exit 1; }
for f in bin/VelkOpenGL.dll bin/Corvale.dll bin/velk_sample.exe include/host/Corvale.h \
         lib/libCorvale.dll.a lib/libVelkPlatform.a lib/cmake/VelkOpenGL/VelkOpenGLConfig.cmake \
         share/doc/VelkOpenGL/HOST_GUIDE.md; do
    grep -q "/$f\$" "$scratch/contents.txt" || fail "$f is not in $(basename "$zip")"
done
# Every DLL the build put beside its programs goes into the package.
for dll in build/windows/bin/*.dll; do
    grep -q "/bin/$(basename "$dll")\$" "$scratch/contents.txt" || fail "$(basename "$dll") is not in the package"
done
mkdir -p build/packages
cp "$zip" build/packages/
echo "65-windows-package: build/packages/$(basename "$zip")"
