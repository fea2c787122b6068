#!/usr/bin/env bash
# Prints the shell commands of a section of the README as a user would type them as root:
# the lines of its sh code blocks, "sudo " left out. With a number, only that block of the
# section (from 1). Fails when the section or the block has no commands.
#
#   .ci/readme_commands.sh SECTION-TITLE [BLOCK]
set -euo pipefail
cd "$(dirname "$0")/.."

commands=$(awk -v title="## $1" -v wanted="${2:-0}" '
	/^## / { in_section = ($0 == title) }
	in_section && /^```/ {
		if (in_block) { in_block = 0 } else if ($0 == "```sh") { in_block = 1; block++ }
		next
	}
	in_section && in_block && (wanted == 0 || block == wanted) { sub(/^sudo /, ""); print }
' README.md)
[ -n "$commands" ] || { echo "readme_commands.sh: no commands in block ${2:-any} of the README's section '$1'" >&2; exit 1; }
echo "$commands"
