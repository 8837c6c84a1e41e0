#!/usr/bin/env bash
# Prepares a Wine prefix for Orvel once: creates it, maps "Courier New" to Liberation Mono
# (Wine ships no Courier New) and turns off the crash dialog so a crash cannot hang a run.
set -euo pipefail
prefix="$1"
export WINEPREFIX="$prefix" WINEDEBUG=-all
[ -f "$prefix/.orvel-ready" ] && exit 0
mkdir -p "$prefix"
wineboot -i >/dev/null 2>&1 || true
wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Courier New' /d 'Liberation Mono' /f >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
wineserver -w
touch "$prefix/.orvel-ready"
