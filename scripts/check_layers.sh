#!/usr/bin/env bash
# Fails when a source file includes a header of a folder its own folder may not use,
# or a library its folder may not depend on. Each folder of src/ lists what it may
# include besides itself; the most specific folder of a file is the one that counts.
set -euo pipefail
cd "$(dirname "$0")/../src"

declare -A allowed=(
  [platform/text]=""
  [platform/automation]="platform/text"
  [platform/files]="platform/automation platform/text"
  [platform/xml]="platform/files platform/automation platform/text expat.h"
  [platform/scripting]="platform/files platform/automation platform/text pcre2.h"
  [platform/classes]="platform/scripting platform/xml platform/automation platform/text"
  [platform/pagehost]="platform/classes platform/files platform/automation platform/text"
  [menudata]="platform"
  [output]="menudata platform"
  [component]="output menudata platform"
  [host/script]="platform/pagehost platform/classes platform/files platform/automation platform/text"
  [host/pagerun]="host/script platform nlohmann"
  [host/serve]="host/pagerun host/script platform boost hiredis"
  [host/cli]="host/serve host/pagerun host/script platform CLI"
)

# The folder whose rules govern `file`: the longest key that prefixes it.
folder_of() {
  local file=$1 best=""
  for folder in "${!allowed[@]}"; do
    if [[ $file == "$folder/"* && ${#folder} -gt ${#best} ]]; then best=$folder; fi
  done
  printf '%s' "$best"
}

status=0
while IFS= read -r file; do
  folder=$(folder_of "$file")
  if [[ -z $folder ]]; then
    echo "check_layers: $file: its folder has no rules" >&2
    status=1
    continue
  fi
  # Project headers by their path under src/; of the others only those of libraries that
  # belong to one layer (Boost, CLI11, expat, PCRE2) are checked.
  while IFS=: read -r line target; do
    case $target in
      \"*) target=${target#\"}; target=${target%%\"*} ;;
      \<boost/* | \<CLI/* | \<expat.h\> | \<pcre2.h\> | \<hiredis/* | \<nlohmann/*) target=${target#<}; target=${target%%>*} ;;
      *) continue ;;
    esac
    ok=0
    for permitted in "$folder" ${allowed[$folder]}; do
      if [[ $target == "$permitted" || $target == "$permitted/"* ]]; then ok=1; break; fi
    done
    if ((!ok)); then
      echo "check_layers: $file:$line: $folder may not include $target" >&2
      status=1
    fi
  done < <(grep -n -o -E '^#include [<"][^>"]+[>"]' "$file" | sed -E 's/^([0-9]+):#include /\1:/')
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)

exit $status
