#!/usr/bin/env bash
# Every option --help lists is in the man page and in the bash, zsh and fish
# completions the build made, for both programs.
#   options_listed.sh BUILD_DIR
set -euo pipefail
build="$1"
data="$build/data"
status=0
for program in korvantise korvantise-convert; do
  options=$("$build/$program" --help | sed -n 's/^  \(--[a-z][a-z-]*\).*/\1/p' | sort -u)
  [ -n "$options" ] || { echo "$program --help lists no options"; exit 1; }
  man_text=$(zcat "$data/man/$program.1.gz" | sed 's/\\-/-/g')
  for option in $options; do
    grep -q -- "$option" <<<"$man_text" || { echo "$program.1 lacks $option"; status=1; }
    grep -qE -- "[ '|]$option[=' )|]" "$data/completions/bash/$program" ||
      { echo "bash completion of $program lacks $option"; status=1; }
    grep -q -- "'$option[=[]" "$data/completions/zsh/_$program" ||
      { echo "zsh completion of $program lacks $option"; status=1; }
    grep -q -- "-l ${option#--} " "$data/completions/fish/$program.fish" ||
      { echo "fish completion of $program lacks $option"; status=1; }
  done
done
exit $status
