#!/usr/bin/env bash
# A CUPS scheduler of its own with two queues for the printing tests. It keeps its configuration,
# spool, logs and socket in a temporary directory, so the machine's CUPS set-up (and a scheduler
# that may already run) stays untouched. Both queues' backend writes every job it gets to
# "<job id>.pdf" in one directory:
# - "TavloTest" is a raw queue: the file arrives unchanged, as sent;
# - "TavloA4" is a PDF printer whose default paper is A4: CUPS's own filters (pdftopdf) lay each
#   job out for the paper the job asks for, or for A4 when it asks for none, as an office
#   printer's queue does; the file is what the printer would get.
#
#   test-printers.sh run COMMAND [ARGUMENT...]
#
# starts the scheduler and adds the queues, runs COMMAND with TAVLO_TEST_PRINTER (the raw
# queue), TAVLO_TEST_PRINTER_A4 (the A4 queue), TAVLO_TEST_PRINTER_OUT (the directory of the
# jobs' files) and CUPS_SERVER (the scheduler's socket) set, then removes the queues, stops the
# scheduler, deletes the directory and exits with COMMAND's status. A scheduler that cannot be started fails the run: the printing tests must
# not be skipped here.
set -euo pipefail

queue=TavloTest
a4queue=TavloA4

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
    lpadmin -h "$base/cups.sock" -x "$a4queue" 2>/dev/null || true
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

# A PDF printer with A4 as its default paper, any size from 25 mm to 1.2 m on request, and no
# unprintable border, so that what the filters make of a job is all on the page.
cat >"$base/tavlo-a4.ppd" <<'PPD'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "TAVLOA4.PPD"
*Manufacturer: "Tavlo"
*Product: "(Tavlo A4 test printer)"
*ModelName: "Tavlo A4 test printer"
*ShortNickName: "Tavlo A4 test printer"
*NickName: "Tavlo A4 test printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*cupsVersion: 2.4
*cupsManualCopies: True
*cupsFilter: "application/vnd.cups-pdf 0 -"
*OpenUI *PageSize/Page Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: ""
*PageSize Letter/Letter: ""
*CloseUI: *PageSize
*OpenUI *PageRegion/Page Region: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: ""
*PageRegion Letter/Letter: ""
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "0 0 595 842"
*ImageableArea Letter/Letter: "0 0 612 792"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/Letter: "612 792"
*HWMargins: 0 0 0 0
*MaxMediaWidth: "3400"
*MaxMediaHeight: "3400"
*CustomPageSize True: ""
*ParamCustomPageSize Width: 1 points 72 3400
*ParamCustomPageSize Height: 2 points 72 3400
*ParamCustomPageSize WidthOffset: 3 points 0 0
*ParamCustomPageSize HeightOffset: 4 points 0 0
*ParamCustomPageSize Orientation: 5 int 0 0
*DefaultResolution: 300dpi
PPD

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
if [ -z "$added" ] || ! lpadmin -h "$base/cups.sock" -p "$a4queue" -v "tavlo-out:$base/out" \
  -P "$base/tavlo-a4.ppd" -E 2>"$base/lpadmin.err"; then
  echo "test-printers: the queues could not be added" >&2
  cat "$base/lpadmin.err" "$base/log/error_log" >&2 2>/dev/null || true
  exit 1
fi
echo "test-printers: queues $queue and $a4queue on $base/cups.sock write to $base/out"

status=0
TAVLO_TEST_PRINTER="$queue" TAVLO_TEST_PRINTER_A4="$a4queue" TAVLO_TEST_PRINTER_OUT="$base/out" CUPS_SERVER="$base/cups.sock" "$@" \
  || status=$?
exit "$status"
