#!/usr/bin/env bash
# Writes the bash completion of a CLI11 program from its own --help and its
# subcommands' --help: subcommand names, each one's options, the choices of
# an option with a fixed set ({a,b}), files for text values and positionals.
# Usage: bash_completion.sh PROGRAM OUTPUT
set -euo pipefail
program=$1 out=$2
name=$(basename "$program")
fn="_${name//[^A-Za-z0-9]/_}"

# One line per option of a --help text: "NAMES|KIND|CHOICES", NAMES split by
# spaces, KIND flag, file (a text value), choice or value (a number), and
# "positional|file|" when the text lists positionals.
options() {
  awk '
    /^Positionals:/ { section = "pos"; next }
    /^[A-Za-z].*:$/ { section = "opt"; next }
    section == "pos" && /^  [A-Z]/ { positional = 1; next }
    section == "opt" && /^  -/ {
      # The option column ends where two spaces start the description.
      column = substr($0, 3); sub(/  +[^ ].*$/, "", column)
      split(column, field, " ")
      names = field[1]; gsub(",", " ", names)
      type = field[2]; kind = "flag"; choices = ""
      if (type != "") {
        kind = (type ~ /^TEXT/) ? "file" : "value"
        if (match(type, /\{[^}]*\}/)) {
          kind = "choice"
          choices = substr(type, RSTART + 1, RLENGTH - 2); gsub(",", " ", choices)
        }
      }
      print names "|" kind "|" choices
    }
    END { if (positional) print "positional|file|" }'
}

# The completion of one command level: option values by the word before,
# else the options (and files where positionals are wanted).
level() { # HELP_TEXT WORDS_WHEN_NO_DASH
  local help=$1 extra=$2 names kind choices all="" positional=0
  echo "      case \$prev in"
  while IFS='|' read -r names kind choices; do
    if [[ $names == positional ]]; then
      positional=1
      continue
    fi
    all+=" $names"
    local pattern=${names// /|}
    case $kind in
    choice) echo "      $pattern) COMPREPLY=(\$(compgen -W '$choices' -- \"\$cur\")); return ;;" ;;
    file) echo "      $pattern) compopt -o filenames; COMPREPLY=(\$(compgen -f -- \"\$cur\")); return ;;" ;;
    value) echo "      $pattern) return ;;" ;;
    flag) ;;
    esac
  done < <(options <<<"$help")
  echo "      esac"
  if ((positional)); then
    echo "      if [[ \$cur != -* ]]; then compopt -o filenames; COMPREPLY=(\$(compgen -f -- \"\$cur\")); return; fi"
  fi
  echo "      COMPREPLY=(\$(compgen -W '${extra:+$extra }${all# }' -- \"\$cur\"))"
}

top=$("$program" --help)
mapfile -t subs < <(awk '/^Subcommands:/ { s = 1; next } s && /^  [a-z]/ { print $1 }' <<<"$top")
# The top level's options that take a value: their value is no subcommand.
valued=$(options <<<"$top" | awk -F'|' '$2 != "flag" && $1 != "positional" { gsub(" ", "|", $1); print $1 }' |
  paste -sd'|' -)

{
  echo "# bash completion for $name, generated from its --help; do not edit."
  echo "$fn() {"
  echo "  local cur=\${COMP_WORDS[COMP_CWORD]} prev=\${COMP_WORDS[COMP_CWORD-1]} sub= i"
  # The first word that is neither an option nor an option's value names
  # the subcommand.
  echo "  for ((i = 1; i < COMP_CWORD; i++)); do"
  if [[ -n $valued ]]; then
    echo "    case \${COMP_WORDS[i]} in $valued) ((i++)); continue ;; esac"
  fi
  echo "    [[ \${COMP_WORDS[i]} == -* ]] || { sub=\${COMP_WORDS[i]}; break; }"
  echo "  done"
  echo "  case \$sub in"
  echo "    '')"
  level "$top" "${subs[*]}"
  echo "      ;;"
  for sub in "${subs[@]}"; do
    echo "    $sub)"
    level "$("$program" "$sub" --help)" ""
    echo "      ;;"
  done
  echo "  esac"
  echo "}"
  echo "complete -F $fn $name"
} >"$out.tmp"
bash -n "$out.tmp"
mv "$out.tmp" "$out"
