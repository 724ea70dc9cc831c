#!/usr/bin/env bash
# The shipped artifacts as a loader sees them: the DLL has no export directory and imports only from
# KERNEL32, USER32 and the C runtime, from the first two exactly the functions listed below; the
# shared object leaves exactly the Windows API functions it calls undefined and exports nothing of
# its own.
set -euo pipefail
dll=$1
so=$2
status=0
for f in "$dll" "$so"; do
  [[ -f $f ]] || { echo "FAIL: $f missing (make $([[ $f == "$dll" ]] && echo win || echo linux) builds it)"; exit 1; }
done

dump=$(i686-w64-mingw32-objdump -p "$dll")
if ! grep -q 'Entry 0 00000000 00000000 Export Directory' <<<"$dump"; then
  echo "FAIL: $dll has an export directory"; status=1
fi
dlls=$(grep 'DLL Name:' <<<"$dump" | awk '{print $3}' | sort -u | tr '\n' ' ')
for d in $dlls; do
  case "$d" in KERNEL32.dll|USER32.dll|msvcrt.dll) ;; *) echo "FAIL: $dll imports from $d"; status=1 ;; esac
done

# The functions imported from one DLL, sorted, on one line.
imports_from() {
  awk -v want="$1" '/DLL Name:/ {inside = ($3 == want); next} inside && NF == 0 {inside = 0}
                    inside && $1 ~ /^[0-9a-f]+$/ && NF == 3 {print $3}' <<<"$dump" | sort | tr '\n' ' '
}
# KERNEL32: what the plug-in calls (CloseHandle, CreateFileA, FlushInstructionCache, GetCurrentProcessId,
# GetEnvironmentVariableA, GetFileAttributesExA, GetLastError, GetLocalTime, GetModuleFileNameA,
# GetModuleHandleA, GetModuleHandleExA, GetSystemTimeAsFileTime, MoveFileExA, SetEnvironmentVariableA,
# VirtualProtect, VirtualQuery) and what the statically linked C and C++ runtime calls; USER32: only the
# plug-in's GetKeyState.
expected_kernel32="CloseHandle CreateFileA DeleteCriticalSection EnterCriticalSection FlushInstructionCache FreeLibrary GetCurrentProcessId \
GetEnvironmentVariableA GetFileAttributesExA GetLastError \
GetLocalTime GetModuleFileNameA GetModuleHandleA GetModuleHandleExA GetModuleHandleW GetProcAddress GetSystemTimeAsFileTime InitializeCriticalSection IsDBCSLeadByteEx LeaveCriticalSection \
LoadLibraryA MoveFileExA MultiByteToWideChar SetEnvironmentVariableA Sleep TlsGetValue VirtualProtect VirtualQuery WideCharToMultiByte "
expected_user32="GetKeyState "
for pair in "KERNEL32.dll:$expected_kernel32" "USER32.dll:$expected_user32"; do
  name=${pair%%:*}; expected=${pair#*:}
  got=$(imports_from "$name")
  if [ "$got" != "$expected" ]; then
    echo "FAIL: $dll imports from $name '$got', expected '$expected'"; status=1
  fi
done

# The Windows API functions the plug-in calls, and no other symbol named like one of Windows' own
# (an UpperCamelCase name with no namespace), are left for the loading process to supply.
expected_winapi="CloseHandle CreateFileA FlushInstructionCache GetCurrentProcessId GetEnvironmentVariableA GetFileAttributesExA GetKeyState GetLastError GetLocalTime GetModuleFileNameA GetModuleHandleA GetModuleHandleExA GetSystemTimeAsFileTime MoveFileExA SetEnvironmentVariableA VirtualProtect VirtualQuery "
undefined_winapi=$(nm -D --undefined-only "$so" | awk '{print $2}' | grep -E '^[A-Z][A-Za-z0-9]+$' | sort | tr '\n' ' ')
if [ "$undefined_winapi" != "$expected_winapi" ]; then
  echo "FAIL: $so leaves undefined '$undefined_winapi', expected '$expected_winapi'"; status=1
fi
defined=$(nm -D --defined-only "$so" | awk '$2 ~ /[TDBRW]/ {print $3}' | grep -v -E '^(_init|_fini|_edata|_end|__bss_start)$' || true)
if [ -n "$defined" ]; then echo "FAIL: $so exports: $defined"; status=1; fi
echo "DLL imports from: $dlls"
echo "shared object leaves undefined: $undefined_winapi"
[ $status -eq 0 ] && echo "artifacts: ok"
exit $status
