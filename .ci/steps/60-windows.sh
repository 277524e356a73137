#!/usr/bin/env bash
# CI: the Windows build. A 32-bit VelkOpenGL.dll from Debian's mingw-w64 i686
# cross compiler ("windows" preset, cmake/toolchain-mingw32.cmake), its exports
# and imports checked, then the whole suite run as Windows programs under
# 32-bit Wine on Xvfb: real WGL on Mesa's llvmpipe. The suite includes the
# exceptions that cross the DLL boundary into the host, and the sample host
# velk_sample.exe run with its defaults, its message boxes answered, its
# capture compared with the reference picture.
#   exports   exactly LoadPlugin and UnloadPlugin, undecorated
#   runtime   build/windows/bin holds the compiler's runtime DLLs named below
#             and no other DLL but ours; each of our modules imports the
#             shared unwinder and standard library
#   imports   system DLLs, Corvale.dll and those runtime DLLs only, for the
#             plug-in, the host library, the sample host and the runtime DLLs
#   paths     no path of this checkout in a program a user copies to Windows
set -euo pipefail
cd "$(dirname "$0")/../.."
source .ci/env.sh
source .ci/wine.sh

# --- the cross compiler, 32-bit Wine and the i386 Mesa drivers -------------
# (with what the build needs from the build machine: CMake, Ninja, GoogleTest's
# sources, the header-only stb, and binutils' strings)
source .ci/packages.sh
velk_install_missing cmake ninja-build googletest libstb-dev binutils \
    g++-mingw-w64-i686 wine wine32:i386 libgl1:i386 libglx-mesa0:i386 libgl1-mesa-dri:i386 xvfb xauth
echo "60-windows: packages ready after $SECONDS s"

# --- build ---------------------------------------------------------------------
cmake --preset windows
cmake --build --preset windows -j "$JOBS"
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
# The compiler's runtime: the shared DWARF-2 unwinder that lets exceptions
# cross between modules, the standard library, and the threads it uses.
runtime_dlls="libgcc_s_dw2-1.dll libstdc++-6.dll libwinpthread-1.dll"
shipped="VelkOpenGL.dll Corvale.dll velk_sample.exe"
dlls=$(cd "$bin" && ls -- *.dll | tr 'A-Z' 'a-z' | sort | xargs)
expected=$(echo velkopengl.dll corvale.dll $runtime_dlls | tr ' ' '\n' | sort | xargs)
if [ "$dlls" != "$expected" ]; then
    echo "60-windows: $bin holds the DLLs '$dlls', expected '$expected'" >&2
    exit 1
fi
imports_of() { $objdump -p "$bin/$1" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | xargs; }
for module in $shipped $runtime_dlls; do
    imports=$(imports_of "$module")
    for import in $imports; do
        case " $system_dlls corvale.dll $runtime_dlls " in
            *" $import "*) ;;
            *) echo "60-windows: $module imports $import, neither a system DLL nor a named runtime DLL" >&2; exit 1 ;;
        esac
    done
    echo "60-windows: $module imports: $imports"
done
for module in $shipped; do
    for needed in libgcc_s_dw2-1.dll libstdc++-6.dll; do
        case " $(imports_of "$module") " in
            *" $needed "*) ;;
            *) echo "60-windows: $module does not import $needed: its exceptions would not cross into another module" >&2; exit 1 ;;
        esac
    done
    if strings -a "$bin/$module" | grep -F -- "$PWD"; then
        echo "60-windows: $module holds a path of this checkout ($PWD)" >&2
        exit 1
    fi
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
velk_wine_prefix build/windows/wineboot.log
echo "60-windows: Wine prefix ready after $SECONDS s"

# --- the suite -------------------------------------------------------------------
ctest --preset windows -j "$JOBS"
echo "60-windows: the sample host's run: $(sed -n '/^Captured/p' build/windows/tests/output/windows_sample/out.txt)"
