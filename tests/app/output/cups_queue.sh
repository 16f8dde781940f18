#!/usr/bin/env bash
# A private CUPS scheduler for the print tests: its own configuration, spool
# and socket under DIR, one cups-pdf queue writing its PDFs into DIR/out, and
# debug logging so that the tests can read each job's options and pages.
#   cups_queue.sh start DIR QUEUE   (prints the socket path; exit 77: no CUPS)
#   cups_queue.sh stop DIR QUEUE
set -euo pipefail
action=$1 dir=$2 queue=$3
# cups-pdf reads its settings from a file named after the queue's device.
pdfconf=/etc/cups/cups-pdf-$queue.conf

if [[ $action == stop ]]; then
  if [[ -f $dir/run/cupsd.pid ]]; then
    pid=$(cat "$dir/run/cupsd.pid")
    kill "$pid" 2>/dev/null || true
    # The scheduler writes its cache as it ends: the caller removes the folder next.
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
  fi
  rm -f "$pdfconf"
  exit 0
fi

for tool in cupsd lpadmin lpstat; do
  command -v "$tool" >/dev/null || { echo "no $tool (install cups, cups-client)" >&2; exit 77; }
done
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
[[ -x /usr/lib/cups/backend/cups-pdf && -f $ppd ]] ||
  { echo "no cups-pdf (install printer-driver-cups-pdf)" >&2; exit 77; }
[[ $(id -u) == 0 && -w /etc/cups ]] || { echo "cupsd needs root" >&2; exit 77; }

mkdir -p "$dir"/{conf,spool,cache,run,log,out}
# Filters run as the unprivileged lp user: the folders must be reachable.
chmod 755 "$dir"
cat >"$dir/conf/cupsd.conf" <<CONF
Listen $dir/run/cups.sock
LogLevel debug
MaxLogSize 0
WebInterface No
Browsing Off
DefaultAuthType None
PreserveJobFiles Yes
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$dir/conf/cups-files.conf" <<CONF
ServerRoot $dir/conf
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/run
TempDir $dir/spool
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
SystemGroup root
CONF
printf 'Out %s\nAnonDirName %s\nGrp root\nLog %s\n' "$dir/out" "$dir/out" "$dir/log" >"$pdfconf"

cupsd -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" || { echo "cupsd did not start" >&2; exit 77; }
export CUPS_SERVER=$dir/run/cups.sock
for _ in $(seq 50); do
  lpstat -r >/dev/null 2>&1 && break
  sleep 0.1
done
lpstat -r >/dev/null 2>&1 || { echo "cupsd did not answer" >&2; exit 77; }
lpadmin -p "$queue" -E -v "cups-pdf:/$queue" -P "$ppd" 2>/dev/null
lpadmin -d "$queue"
echo "$CUPS_SERVER"
