#!/usr/bin/env bash
# CI: the Windows .zip, from the build of 60-windows.sh (build/windows): the
# plug-in, Corvale.dll, the sample host and every runtime DLL of the build in
# bin/, the import libraries, headers and CMake package files beside them;
# then a host built against the unpacked package alone.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/env.sh

source .ci/packages.sh
velk_install_missing g++-mingw-w64-i686 unzip
cmake --preset windows
cmake --build --preset windows -j "$JOBS"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd build/windows && cpack -G ZIP -B "$scratch" > "$scratch/cpack.log")
zip=$(ls "$scratch"/VelkOpenGL-*.zip)
unzip -Z1 "$zip" > "$scratch/contents.txt"
fail() { echo "65-windows-package: $*" >&2; exit 1; }
for f in bin/VelkOpenGL.dll bin/Corvale.dll bin/velk_sample.exe include/host/Corvale.h \
         lib/libCorvale.dll.a lib/libVelkPlatform.a lib/cmake/VelkOpenGL/VelkOpenGLConfig.cmake \
         share/doc/VelkOpenGL/docs/HOST_GUIDE.md; do
    grep -q "/$f\$" "$scratch/contents.txt" || fail "$f is not in $(basename "$zip")"
done
# Every DLL the build put beside its programs goes into the package.
for dll in build/windows/bin/*.dll; do
    grep -q "/bin/$(basename "$dll")\$" "$scratch/contents.txt" || fail "$(basename "$dll") is not in the package"
done
# A host project built against the unpacked package only, with CMake and
# with the plain compiler line of docs/HOST_GUIDE.md: it imports nothing but
# Corvale.dll and system DLLs.
unzip -q "$zip" -d "$scratch/unpacked"
prefix=$(ls -d "$scratch"/unpacked/VelkOpenGL-*)
cp -r "$prefix/share/doc/VelkOpenGL/minimal_host" "$scratch/host"
cmake -S "$scratch/host" -B "$scratch/host/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw32.cmake" \
    -DVelkOpenGL_DIR="$prefix/lib/cmake/VelkOpenGL" > "$scratch/host-configure.log"
cmake --build "$scratch/host/build"
# The host takes the compiler's runtime the way the package's modules do: as
# the DLLs the package carries, or linked in when it carries none.
if grep -q '/bin/libgcc_s_dw2-1\.dll$' "$scratch/contents.txt"; then
    runtime=(-shared-libgcc -L"$prefix/lib" -lCorvale)
else
    runtime=(-static "$prefix/lib/libCorvale.dll.a")   # -static looks for plain .a archives only
fi
i686-w64-mingw32-g++-posix -std=c++17 -msse2 -mfpmath=sse -I"$prefix/include" \
    "$scratch/host/minimal_host.cpp" -o "$scratch/plain.exe" "${runtime[@]}" "$prefix/lib/libVelkPlatform.a" \
    -lopengl32 -lglu32 -lgdi32 -luser32
# What the hosts may import: system DLLs, Corvale.dll and the runtime DLLs
# that the package carries.
allowed=" kernel32.dll user32.dll gdi32.dll opengl32.dll glu32.dll msvcrt.dll advapi32.dll "
for dll in $(sed -n 's@^[^/]*/bin/\([^/]*\.dll\)$@\1@p' "$scratch/contents.txt" | tr 'A-Z' 'a-z'); do
    allowed+="$dll "
done
for exe in "$scratch/host/build/minimal_host.exe" "$scratch/plain.exe"; do
    for import in $(i686-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u); do
        case "$allowed" in
            *" $import "*) ;;
            *) fail "$(basename "$exe") imports $import, which is neither a system DLL nor in the package" ;;
        esac
    done
done

mkdir -p build/packages
cp "$zip" build/packages/
echo "65-windows-package: build/packages/$(basename "$zip")"
