#!/usr/bin/env bash
# A CUPS scheduler of its own with one queue, "TavloTest", for the printing tests. It keeps its
# configuration, spool, logs and socket in a temporary directory, so the machine's CUPS set-up
# (and a scheduler that may already run) stays untouched. The queue's backend writes every job
# it gets, unchanged, to "<job id>.pdf" in one directory.
#
#   test-printers.sh run COMMAND [ARGUMENT...]
#
# starts the scheduler and adds the queue, runs COMMAND with TAVLO_TEST_PRINTER (the queue),
# TAVLO_TEST_PRINTER_OUT (the directory of the jobs' files) and CUPS_SERVER (the scheduler's
# socket) set, then removes the queue, stops the scheduler, deletes the directory and exits with
# COMMAND's status. A scheduler that cannot be started fails the run: the printing tests must
# not be skipped here.
set -euo pipefail

queue=TavloTest

if [ "${1:-}" != run ] || [ $# -lt 2 ]; then
  echo "usage: $0 run COMMAND [ARGUMENT...]" >&2
  exit 2
fi
shift

for tool in cupsd lpadmin lpstat; do
  if ! command -v "$tool" >/dev/null; then
    echo "test-printers: $tool is missing (packages cups, cups-client)" >&2
    exit 1
  fi
done

base="$(mktemp -d /tmp/tavlo-cups.XXXXXX)"
cupsd_pid=""

stop_printers() {
  if [ -n "$cupsd_pid" ]; then
    lpadmin -h "$base/cups.sock" -x "$queue" 2>/dev/null || true
    kill "$cupsd_pid" 2>/dev/null || true
    wait "$cupsd_pid" 2>/dev/null || true
  fi
  rm -rf "$base"
}
trap stop_printers EXIT

chmod 755 "$base"
mkdir -p "$base/root" "$base/spool/tmp" "$base/state" "$base/cache" "$base/log" "$base/out" \
  "$base/bin/backend"

# The programs of the machine's CUPS, with the queue's backend added.
for part in cgi-bin daemon driver filter monitor notifier; do
  if [ -e "/usr/lib/cups/$part" ]; then
    ln -s "/usr/lib/cups/$part" "$base/bin/$part"
  fi
done
cat >"$base/bin/backend/tavlo-out" <<'BACKEND'
#!/bin/sh
# Writes the job unchanged to <job id>.pdf in the directory the device URI names; the file
# appears complete or not at all.
if [ $# -eq 0 ]; then
  echo 'direct tavlo-out "Unknown" "Tavlo test output"'
  exit 0
fi
dir="${DEVICE_URI#tavlo-out:}"
if [ $# -ge 6 ]; then
  cat -- "$6" >"$dir/$1.part" || exit 1
else
  cat >"$dir/$1.part" || exit 1
fi
mv -- "$dir/$1.part" "$dir/$1.pdf"
BACKEND
# Root's alone, so that the scheduler runs it as root.
chmod 700 "$base/bin/backend/tavlo-out"

cat >"$base/cupsd.conf" <<CONF
Listen $base/cups.sock
LogLevel warn
WebInterface No
Browsing No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess default
  JobPrivateValues default
  SubscriptionPrivateAccess default
  SubscriptionPrivateValues default
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF

cat >"$base/cups-files.conf" <<CONF
ServerBin $base/bin
ServerRoot $base/root
RequestRoot $base/spool
TempDir $base/spool/tmp
StateDir $base/state
CacheDir $base/cache
ErrorLog $base/log/error_log
AccessLog $base/log/access_log
PageLog $base/log/page_log
SystemGroup root
Sandboxing Relaxed
CONF

# In front (-f), so that its process id is ours to stop.
cupsd -f -c "$base/cupsd.conf" -s "$base/cups-files.conf" &
cupsd_pid=$!

ready=""
for _ in $(seq 1 100); do
  if lpstat -h "$base/cups.sock" -r >/dev/null 2>&1; then
    ready=yes
    break
  fi
  if ! kill -0 "$cupsd_pid" 2>/dev/null; then
    break
  fi
  sleep 0.1
done
if [ -z "$ready" ]; then
  echo "test-printers: the CUPS scheduler did not start" >&2
  cat "$base/log/error_log" >&2 2>/dev/null || true
  exit 1
fi

# A scheduler that has just answered may still refuse the next connection for a moment (seen as
# "Unable to connect to server: Bad file descriptor" on a busy machine): try again for a while.
added=""
for _ in $(seq 1 50); do
  if lpadmin -h "$base/cups.sock" -p "$queue" -v "tavlo-out:$base/out" -E 2>"$base/lpadmin.err"; then
    added=yes
    break
  fi
  if ! kill -0 "$cupsd_pid" 2>/dev/null; then
    break
  fi
  sleep 0.2
done
if [ -z "$added" ]; then
  echo "test-printers: the queue could not be added" >&2
  cat "$base/lpadmin.err" "$base/log/error_log" >&2 2>/dev/null || true
  exit 1
fi
echo "test-printers: queue $queue on $base/cups.sock writes to $base/out"

status=0
TAVLO_TEST_PRINTER="$queue" TAVLO_TEST_PRINTER_OUT="$base/out" CUPS_SERVER="$base/cups.sock" "$@" \
  || status=$?
exit "$status"
