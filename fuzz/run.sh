#!/usr/bin/env bash
# Runs every fuzz target (or the ones named) for SECONDS (default 12) from the seed corpus in
# fuzz/corpus and fails on the first finding. The committed corpus is only read: new inputs go
# to a scratch copy.
#
#   fuzz/run.sh BUILD_DIR [SECONDS [TARGET...]]
set -euo pipefail
build=$1
seconds=${2:-12}
shift $(($# < 2 ? $# : 2))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(gradient rotate draw dac key_script input_decoder deflate apng)
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for target in "${targets[@]}"; do
	mkdir -p "$scratch/$target"
	cp -r "$here/corpus/$target/." "$scratch/$target/" 2>/dev/null || true
	echo "fuzz: $target for ${seconds}s"
	"$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=1 \
		-artifact_prefix="$scratch/$target-" "$scratch/$target" 2>"$scratch/$target.log" || {
		tail -n 40 "$scratch/$target.log" >&2
		echo "fuzz: $target found a fault" >&2
		exit 1
	}
	grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$scratch/$target.log" | sed "s/^/  $target /"
done
