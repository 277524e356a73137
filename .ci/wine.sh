# Sourced by the Windows steps: the 32-bit Wine prefix they run programs in.
# velk_wine_prefix LOG: makes $WINEPREFIX when it holds no prefix yet
# (wineboot's output into LOG), then sets what an unattended run needs.
# WINEPREFIX, WINEARCH and DISPLAY are exported by the caller, the display
# already up.
velk_wine_prefix() {
    local log="$1"
    if [ ! -e "$WINEPREFIX/system.reg" ]; then
        # No Mono or Gecko: their installers would ask on the display.
        WINEDLLOVERRIDES="mscoree=;mshtml=" wineboot -i > "$log" 2>&1
        wineserver -w
    fi
    # Without a window manager Wine waits for each managed window to be mapped.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f > /dev/null
    # A program that crashes starts Wine's debugger, which would otherwise show
    # its crash dialog on the display and wait there for a user, holding the
    # whole run: without the dialog it prints the backtrace into the program's
    # output and ends it, and the step fails at once.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f > /dev/null
}
