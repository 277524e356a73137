#!/usr/bin/env bash
# CI: the Windows .zip, from the build of 60-windows.sh (build/windows): the
# plug-in, Corvale.dll, the sample host and every runtime DLL of the build in
# bin/, the import libraries, headers, pkg-config and CMake package files and
# the toolchain file beside them; every link of its docs resolves. Then the
# host project built against the unpacked package alone, the way the guide
# says: the package's own toolchain file and find_package, no flag and no
# path by hand; and the minimal host with the guide's plain compiler line and
# with pkg-config. Under Wine on Xvfb, from the folder it was built in
# (velkopengl_deploy put the DLLs beside it), the guide's shadow recipe draws,
# its pixels checked, built both ways.
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/env.sh
source .ci/wine.sh

source .ci/packages.sh
velk_install_missing g++-mingw-w64-i686 unzip pkg-config wine wine32:i386 libgl1:i386 libglx-mesa0:i386 libgl1-mesa-dri:i386 xvfb xauth
cmake --preset windows
cmake --build --preset windows -j "$JOBS"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd build/windows && cpack -G ZIP -B "$scratch" > "$scratch/cpack.log")
zip=$(ls "$scratch"/VelkOpenGL-*.zip)
unzip -Z1 "$zip" > "$scratch/contents.txt"
fail() { echo "65-windows-package: $*" >&2; exit 1; }
for f in bin/VelkOpenGL.dll bin/Corvale.dll bin/velk_sample.exe include/VelkOpenGL/host/Corvale.h \
         lib/libCorvale.dll.a lib/libVelkPlatform.a lib/cmake/VelkOpenGL/VelkOpenGLConfig.cmake \
         lib/cmake/VelkOpenGL/toolchain-mingw32.cmake lib/pkgconfig/velkopengl.pc \
         share/doc/VelkOpenGL/docs/HOST_GUIDE.md share/doc/VelkOpenGL/examples/host_project/shadow_host.cpp; do
    grep -q "/$f\$" "$scratch/contents.txt" || fail "$f is not in $(basename "$zip")"
done
# Every DLL the build put beside its programs goes into the package.
for dll in build/windows/bin/*.dll; do
    grep -q "/bin/$(basename "$dll")\$" "$scratch/contents.txt" || fail "$(basename "$dll") is not in the package"
done
unzip -q "$zip" -d "$scratch/unpacked"
prefix=$(ls -d "$scratch"/unpacked/VelkOpenGL-*)
bash .ci/check-links.sh "$prefix/share/doc/VelkOpenGL"
# The imported host library carries the flags a host shares with the DLLs,
# so a host with a toolchain file of its own gets them too.
targets="$prefix/lib/cmake/VelkOpenGL/VelkOpenGLTargets.cmake"
for flag in -msse2 -mfpmath=sse -mincoming-stack-boundary=2; do
    grep 'INTERFACE_COMPILE_OPTIONS' "$targets" | grep -q -- "$flag" || fail "VelkOpenGL::Corvale does not carry $flag"
done
grep 'INTERFACE_LINK_OPTIONS' "$targets" | grep -q -- -shared-libgcc || fail "VelkOpenGL::Corvale does not carry -shared-libgcc"

# The host project against the unpacked package only.
cp -r "$prefix/share/doc/VelkOpenGL/examples" "$scratch/examples"
project="$scratch/examples/host_project"
cmake -S "$project" -B "$project/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/VelkOpenGL/toolchain-mingw32.cmake" > "$scratch/host-configure.log"
cmake --build "$project/build"
# The plain compiler line of docs/HOST_GUIDE.md, and the same through pkg-config.
i686-w64-mingw32-g++-posix -std=c++17 -msse2 -mfpmath=sse -mincoming-stack-boundary=2 -shared-libgcc \
    -I"$prefix/include/VelkOpenGL" "$scratch/examples/minimal_host.cpp" -o "$project/build/plain.exe" \
    -L"$prefix/lib" -lCorvale -lVelkPlatform -lopengl32 -lglu32 -lgdi32 -luser32
# shellcheck disable=SC2046
i686-w64-mingw32-g++-posix -std=c++17 $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags velkopengl) \
    "$project/shadow_host.cpp" -o "$project/build/shadow_pc.exe" \
    $(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --libs velkopengl)
# What the hosts may import: system DLLs, Corvale.dll and the runtime DLLs
# that the package carries.
allowed=" kernel32.dll user32.dll gdi32.dll opengl32.dll glu32.dll msvcrt.dll advapi32.dll "
for dll in $(sed -n 's@^[^/]*/bin/\([^/]*\.dll\)$@\1@p' "$scratch/contents.txt" | tr 'A-Z' 'a-z'); do
    allowed+="$dll "
done
for exe in minimal_host.exe shadow_host.exe plain.exe shadow_pc.exe; do
    for import in $(i686-w64-mingw32-objdump -p "$project/build/$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u); do
        case "$allowed" in
            *" $import "*) ;;
            *) fail "$exe imports $import, which is neither a system DLL nor in the package" ;;
        esac
    done
done

# --- the programs under Wine, on a display of their own ------------------------
display=""
for n in $(seq 121 150); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=$n; break; fi
done
[ -n "$display" ] || fail "no free X display number"
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp > "$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
# 60-windows.sh's prefix when it is there, a scratch one otherwise.
wine_prefix="$PWD/build/windows/wine-prefix"
[ -e "$wine_prefix/system.reg" ] || wine_prefix="$scratch/wine-prefix"
export WINEPREFIX="$wine_prefix" WINEARCH=win32 WINEDEBUG=-all DISPLAY=":$display"
cleanup() {
    wineserver -k 2>/dev/null || true  # before the display goes
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
done
velk_wine_prefix "$scratch/wineboot.log"
# shadow_host hands Shutdown's boxes to SetMessageBoxHandler, as an
# unattended host does; minimal_host leaves them modal, so it is only built
# here (the sample host's boxes are answered by tests/windows/).
run() {   # program [arguments]: run in the build folder, output kept
    local log="$scratch/$1.log"
    (cd "$project/build" && timeout 300 wine "./$1" "${@:2}") > "$log" 2>&1 ||
        { cat "$log" >&2; fail "$1 failed under Wine"; }
    tr -d '\r' < "$log"
}
run shadow_host.exe | grep -E 'family|shadow_host'
run shadow_pc.exe | grep 'shadow_host'

mkdir -p build/packages
cp "$zip" build/packages/
echo "65-windows-package: build/packages/$(basename "$zip")"
