#!/usr/bin/env bash
# The udev rule as udev reads it: `udevadm test` (Debian 12's udev has no `udevadm verify`)
# with the rule alone in /etc/udev/rules.d, in a mount namespace of its own so that the
# machine's rules stay untouched; then both boards granted "uaccess" and kept from ModemManager.
#   udev_rule_test.sh RULE_FILE
# Exit 77 (skipped) where no mount namespace can be made (not root).
set -euo pipefail
rule=$1
name=$(basename "$rule")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
pass() { echo "ok   $*"; }

if ! unshare --mount true 2>/dev/null; then
  echo "skipped: no mount namespace here (run as root)"
  exit 77
fi
device=$(ls -d /sys/class/tty/* | head -n 1)
unshare --mount sh -c '
  mount -t tmpfs flz7xx-rules /etc/udev/rules.d && cp "$1" "/etc/udev/rules.d/$2" &&
  udevadm test --action=add "$3"' sh "$rule" "$name" "$device" > "$work/test.log" 2>&1 ||
  { cat "$work/test.log"; echo "FAIL udevadm test"; exit 1; }
grep -q "Reading rules file: /etc/udev/rules.d/$name" "$work/test.log" && pass "udev read $name" ||
  fail "udev did not read $name"
# udev names every line it refuses as <file>:<line> followed by the complaint.
if complaints=$(grep -E "/etc/udev/rules.d/$name:[0-9]+" "$work/test.log"); then
  fail "udev refused: $complaints"
else
  pass "udev accepted every line of $name"
fi

for board in 2341:0043 0d28:0204; do
  vendor=${board%:*} product=${board#*:}
  line=$(grep -E "^SUBSYSTEM==\"tty\", ATTRS\{idVendor\}==\"$vendor\", ATTRS\{idProduct\}==\"$product\"," "$rule" || true)
  [[ "$line" == *'TAG+="uaccess"'* && "$line" == *'ENV{ID_MM_DEVICE_IGNORE}="1"'* ]] &&
    pass "$board: uaccess, ignored by ModemManager" || fail "$board: no rule with uaccess and ID_MM_DEVICE_IGNORE"
done

echo "$failures failed"
[ "$failures" -eq 0 ]
