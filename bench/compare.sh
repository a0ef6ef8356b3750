#!/usr/bin/env bash
# Side-by-side speed: the first four bench positions searched by our bench program (one thread,
# a depth that takes a few seconds) and by GNU Chess in its UCI mode (one thread, six seconds a
# position); prints both speeds and their ratio. Installs nothing and is not run by CI.
#   bench/compare.sh [path to the bench program]   (default: build/bench/bench)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bench="${1:-$root/build/bench/bench}"
gnuchess="$(command -v gnuchess || echo /usr/games/gnuchess)"
[[ -x "$bench" ]] || { echo "no bench program at $bench (build the target bench)" >&2; exit 1; }
[[ -x "$gnuchess" ]] || { echo "GNU Chess is not installed (apt-get install gnuchess)" >&2; exit 1; }

# Bench position number, our depth, FEN (the same as in Bench.cpp).
cases=(
    "1|7|rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
    "2|6|r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"
    "3|6|r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
    "4|9|8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"
)

# The last nodes-per-second figure GNU Chess reports for one position at movetime 6000. The
# input stays open until the search has had its time, then "quit" ends the program (its crash
# on the way out, if any, is of no interest here).
gnuchess_nps() {
    local fen="$1" work
    work="$(mktemp -d)"
    (
        cd "$work"
        {
            printf 'uci\nsetoption name Threads value 1\nucinewgame\nisready\n'
            printf 'position fen %s\ngo movetime 6000\n' "$fen"
            sleep 7
            printf 'quit\n'
        } | "$gnuchess" -u
    ) 2>/dev/null | awk '{ for (i = 1; i < NF; ++i) if ($i == "nps") last = $(i + 1) } END { print last + 0 }'
    rm -rf "$work"
}

printf '%-9s %6s %12s %12s %7s\n' position depth "our nps" "GNU nps" ratio
for entry in "${cases[@]}"; do
    IFS='|' read -r number depth fen <<<"$entry"
    ours="$("$bench" --position "$number" --depth "$depth" | awk '{ print $NF }')"
    theirs="$(gnuchess_nps "$fen")"
    ratio="$(awk -v a="$ours" -v b="$theirs" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }')"
    printf '%-9s %6s %12s %12s %7s\n' "$number" "$depth" "$ours" "$theirs" "$ratio"
done
