#!/usr/bin/env bash
# Writes the manual page of tavrin-popup from its own --help, so that the page and
# the help cannot tell different stories: help2man turns the overview and each
# command's help into sections, and docs/tavrin-popup.h2m adds what no help says.
#   bash cmake/man_page.sh HOST INCLUDE OUTPUT
set -euo pipefail
host="$1" include="$2" output="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Every help ends in the exit statuses; the page gives them once, in a section. Of
# --version, the page takes the version: the rest describes one build.
cat >"$work/tavrin-popup" <<WRAPPER
#!/bin/sh
if [ "\$1" = --version ]; then "$host" --version | head -n 1; exit; fi
"$host" "\$@" | sed '/^exit status:/,\$d'
WRAPPER
chmod +x "$work/tavrin-popup"
h2m() { help2man --no-info --no-discard-stderr --version-option=--version "$@" "$work/tavrin-popup"; }

# The section body after ".SH <name>" up to the next section.
section() { sed -n "/^\.SH $1\$/,/^\.SH /{/^\.SH /d;p}"; }
# A command's synopsis, its name in bold as the program's is rather than taken for an argument.
synopsis() { section SYNOPSIS | sed 's/^\\fI\\,\([a-z][a-z-]*\) \\\/\\fR/\\fB\1\\fR /'; }

commands="$("$host" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p')"
{
  echo "[SYNOPSIS]"
  for command in $commands; do
    h2m --help-option="$command --help" | synopsis
    echo ".br"
  done
  echo ".B tavrin-popup"
  echo "\\-\\-help | \\-\\-version"

  echo "[COMMANDS]"
  for command in $commands; do
    page="$(h2m --help-option="$command --help")"
    echo ".SS \"tavrin-popup $command\""
    synopsis <<<"$page"
    echo ".PP"
    # A command's own headings become paragraph titles within its subsection.
    { section DESCRIPTION <<<"$page"; echo ".SH OPTIONS"; section OPTIONS <<<"$page"; } |
      sed -e 's/^\.SS "\(.*\)"$/.PP\n\\fI\1\\fR/' -e 's/^\.SH OPTIONS$/.PP\n\\fIOptions:\\fR/'
  done

  echo "[EXIT STATUS]"
  { "$host" --help | sed -n 's/^exit status://;/^ *[0-9]/,$p' | tr '\n' ' '; echo; } |
    sed -e 's/  */ /g' -e 's/^ //' -e 's/ $//' -e 's/, \([0-9]\) /\n\1 /g' |
    while read -r status meaning; do printf '.TP\n%s\n%s\n' "$status" "$meaning"; done
  # The include's own opening lines are a note to its reader.
  sed -n '/^\[/,$p' "$include"
} >"$work/sections.h2m"

h2m --name="page host of the TavrinPopUp component" --include="$work/sections.h2m" --help-option=--help |
  gzip -9n >"$output"
