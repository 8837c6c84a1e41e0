#!/usr/bin/env bash
# Prepares a Wine prefix for Orvel once: wine-prefix.sh PREFIX [--unmanaged] [--dpi N]
# Creates it, maps "Courier New" to Liberation Mono (Wine ships no Courier New) and turns off
# the crash dialog so a crash cannot hang a run. With --unmanaged, Wine draws and manages its
# windows itself instead of handing them to an X window manager: under a bare Xvfb a destroyed
# top-level window then goes at once instead of after a two-second wait, which makes the window
# tests many times faster. Only the test executables use such a prefix. With --dpi N the
# prefix's screen resolution (LogPixels, read when a program starts) is N dots per inch
# instead of 96: the high-resolution tests and screenshots use such prefixes of their own.
set -euo pipefail
prefix="$1"; shift
managed="Y"
dpi=96
while [ $# -gt 0 ]; do
  case "$1" in
    --unmanaged) managed="N" ;;
    --dpi) dpi="$2"; shift ;;
    *) echo "wine-prefix.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done
export WINEPREFIX="$prefix" WINEDEBUG=-all
ready="$prefix/.orvel-ready-managed-$managed"
[ "$dpi" != 96 ] && ready="$ready-dpi-$dpi"
[ -f "$ready" ] && exit 0
mkdir -p "$prefix"
wineboot -i >/dev/null 2>&1 || true
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Courier New' /d 'Liberation Mono' /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d "$managed" /f >/dev/null 2>&1
if [ "$dpi" != 96 ]; then
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
fi
wineserver -w
# wineboot's own status says little; a prefix without its registry is not a prefix.
if [ ! -f "$prefix/system.reg" ] || [ ! -f "$prefix/user.reg" ]; then
  echo "error: Wine could not create the prefix $prefix (is wine installed? run scripts/setup.sh)" >&2
  exit 1
fi
rm -f "$prefix"/.orvel-ready*
touch "$ready"
