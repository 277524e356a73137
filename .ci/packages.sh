# Sourced by setup.sh and the CI steps: installs those of the given Debian
# packages that are not installed yet (adding the i386 architecture first
# when one of them is an i386 package).
velk_install_missing() {
    local missing=() p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    local sudo_cmd=""
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo > /dev/null; then
            echo "These packages are missing: ${missing[*]}" >&2
            echo "Installing them needs root or sudo, and this user has neither: install them" >&2
            echo "as root (apt-get install ${missing[*]}), then run this again." >&2
            return 1
        fi
        sudo_cmd="sudo"
    fi
    echo "installing ${missing[*]}"
    if printf '%s\n' "${missing[@]}" | grep -q ':i386$'; then
        dpkg --print-foreign-architectures | grep -qx i386 || $sudo_cmd dpkg --add-architecture i386
    fi
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
