#!/usr/bin/env bash
# CI: the Windows build. A 32-bit VelkOpenGL.dll from Debian's mingw-w64 i686
# cross compiler ("windows" preset, cmake/toolchain-mingw32.cmake), its exports
# and imports checked, then the whole suite run as Windows programs under
# 32-bit Wine on Xvfb: real WGL on Mesa's llvmpipe.
#   exports  exactly LoadPlugin and UnloadPlugin, undecorated
#   imports  system DLLs and the host library only, for the plug-in, the host
#            library and the sample host: no compiler runtime DLL
set -euo pipefail
cd "$(dirname "$0")/../.."
start=$(date +%s)
jobs=$(nproc)

# --- the cross compiler, 32-bit Wine and the i386 Mesa drivers -------------
source .ci/packages.sh
velk_install_missing g++-mingw-w64-i686 wine wine32:i386 libgl1:i386 libglx-mesa0:i386 libgl1-mesa-dri:i386 xvfb xauth
echo "60-windows: packages ready after $(( $(date +%s) - start )) s"

# --- build ---------------------------------------------------------------------
cmake --preset windows
cmake --build --preset windows -j "$jobs"
bin=build/windows/bin
objdump=i686-w64-mingw32-objdump

# --- the DLL's boundary ----------------------------------------------------------
exports=$($objdump -p "$bin/VelkOpenGL.dll" |
          sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort | xargs)
if [ "$exports" != "LoadPlugin UnloadPlugin" ]; then
    echo "60-windows: VelkOpenGL.dll exports '$exports', expected exactly 'LoadPlugin UnloadPlugin'" >&2
    exit 1
fi
system_dlls="kernel32.dll user32.dll gdi32.dll opengl32.dll glu32.dll msvcrt.dll advapi32.dll"
for dll in VelkOpenGL.dll Corvale.dll velk_sample.exe; do
    imports=$($objdump -p "$bin/$dll" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | xargs)
    for import in $imports; do
        case " $system_dlls corvale.dll " in
            *" $import "*) ;;
            *) echo "60-windows: $dll imports $import, not a system DLL" >&2; exit 1 ;;
        esac
    done
    echo "60-windows: $dll imports: $imports"
done
echo "60-windows: VelkOpenGL.dll exports: $exports"

# --- a display and a 32-bit Wine prefix ----------------------------------------
display=""
for n in $(seq 90 120); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=$n; break; fi
done
[ -n "$display" ] || { echo "60-windows: no free X display number" >&2; exit 1; }
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp > build/windows/xvfb.log 2>&1 &
xvfb_pid=$!
export WINEPREFIX="$PWD/build/windows/wine-prefix" WINEARCH=win32 WINEDEBUG=-all DISPLAY=":$display"
cleanup() {
    wineserver -k 2>/dev/null || true  # before the display goes
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
done
if [ ! -e "$WINEPREFIX/system.reg" ]; then
    # No Mono or Gecko: their installers would ask on the display.
    WINEDLLOVERRIDES="mscoree=;mshtml=" wineboot -i > build/windows/wineboot.log 2>&1
    wineserver -w
fi
# Without a window manager Wine waits for each managed window to be mapped.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f > /dev/null
echo "60-windows: Wine prefix ready after $(( $(date +%s) - start )) s"

# --- the suite -------------------------------------------------------------------
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
ctest --preset windows -j "$jobs"
echo "60-windows: $(( $(date +%s) - start )) s"
