#!/usr/bin/env bash
# Writes a program's man page (gzipped roff) from its own --help through
# help2man. A program with subcommands (CLI11's "Subcommands:" list) gets
# each subcommand's --help as a subsection of its own.
# Usage: man_page.sh PROGRAM VERSION "SHORT DESCRIPTION" OUTPUT.1.gz
set -euo pipefail
program=$1 version=$2 name=$3 out=$4
base=$(basename "$program")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# help2man names the page after the file it runs and calls it with --help; the
# wrapper shows the help under the installed name, not the build path.
cat >"$work/$base" <<WRAPPER
#!/usr/bin/env bash
set -euo pipefail
real='$program'
clean() { sed -e "s#\$real#$base#g"; }
"\$real" --help | clean
"\$real" --help | awk '/^Subcommands:/ { s = 1; next } s && /^  [a-z]/ { print \$1 }' |
  while read -r sub; do
    echo
    # A heading followed by indented lines is a subsection to help2man; the
    # description lines before "Usage:" are indented to stay inside it.
    echo "Command \$sub:"
    "\$real" "\$sub" --help | clean |
      sed -e '/^Usage:/,\$!{/^\$/d;s/^/ /}' -e '/^Usage:/d' -e '/^Options:\$/d'
  done
WRAPPER
chmod +x "$work/$base"
help2man --no-info --no-discard-stderr --version-string="$version" --name="$name" \
  --output="$work/$base.1" "$work/$base"
gzip -9n <"$work/$base.1" >"$out.tmp"
mv "$out.tmp" "$out"
