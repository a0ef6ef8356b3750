#!/usr/bin/env python3
"""Plays many short games of the engine against Debian's engines, in all eight search modes,
with pondering in some, from the start position and random legal ones, and reports per game
any illegal move, missing move, time loss, crash or failed quit of the engine. Every game's
transcript stays in the output folder. Exits 1 when the engine had a fault, 2 when nothing
could be played."""
import argparse
import collections
import concurrent.futures
import json
import os
import random
import shutil
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import engines  # noqa: E402
import game  # noqa: E402
import openings  # noqa: E402

MAX_PARALLEL = 6
KINDS = ["start", "random", "random", "setup"]


def arguments():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--tavrin", required=True, help="the engine program")
    parser.add_argument("--out", required=True, help="folder for the games (made anew)")
    parser.add_argument("--games", type=int, default=160)
    parser.add_argument("--parallel", type=int, default=4, help=f"at most {MAX_PARALLEL}")
    parser.add_argument("--modes", default="1,2,3,4,5,6,7,8")
    parser.add_argument("--opponents", default=",".join(engines.OPPONENTS))
    parser.add_argument("--seconds", type=float, default=15, help="clock per period")
    parser.add_argument("--period-moves", type=int, default=0, help="0: the whole game")
    parser.add_argument("--max-moves", type=int, default=150, help="then a draw")
    parser.add_argument("--grace", type=float, default=3.0,
                        help="seconds past the flag a move counts as late, not missing")
    parser.add_argument("--ponder", choices=["some", "all", "none"], default="some",
                        help="some: even modes, mode 3, and every other round of the rest")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    if not 1 <= args.parallel <= MAX_PARALLEL:
        parser.error(f"--parallel must be 1 to {MAX_PARALLEL}")
    return args


def schedule(args):
    """Game i plays mode i mod 8 (of those chosen); each round of modes meets the next
    opponent, and colours change every round of all opponents."""
    modes = [int(m) for m in args.modes.split(",")]
    opponents = args.opponents.split(",")
    rng = random.Random(args.seed)
    plans = []
    for i in range(args.games):
        mode = modes[i % len(modes)]
        round_ = i // len(modes)
        opponent = opponents[round_ % len(opponents)]
        ponder = {"all": True, "none": False}.get(
            args.ponder, mode % 2 == 0 or mode == 3 or round_ % 2 == 1)
        setboard = engines.OPPONENTS[opponent]["setboard"]
        fen, moves = openings.start(KINDS[round_ % len(KINDS)], rng, setboard)
        plans.append(game.Plan(
            number=i + 1, tavrin=args.tavrin, mode=mode, ponder=ponder, opponent=opponent,
            tavrin_white=(round_ // len(opponents) + i) % 2 == 0, start_fen=fen,
            start_moves=moves, seconds=args.seconds, period_moves=args.period_moves,
            max_moves=args.max_moves, grace=args.grace,
            folder=os.path.join(args.out, f"game-{i + 1:03d}")))
    return plans


def line_of(plan, verdict):
    colour = "White" if plan.tavrin_white else "Black"
    fault = f"FAULT {verdict.fault}: {verdict.detail}" if verdict.fault else "ok"
    return (f"game {plan.number:3d} mode {plan.mode} {'ponder' if plan.ponder else 'noponder'}"
            f" {colour} vs {plan.opponent:8} {verdict.result:7} {len(verdict.moves):3d} plies"
            f" ({verdict.reason}) {fault}")


def report(plans, verdicts, out):
    faults = collections.Counter(v.fault for v in verdicts if v.fault)
    results = collections.Counter()
    for plan, verdict in zip(plans, verdicts):
        white_won = {"1-0": True, "0-1": False}.get(verdict.result)
        outcome = ("draw" if white_won is None else
                   "win" if white_won == plan.tavrin_white else "loss")
        results[outcome] += 1
    by_mode = collections.Counter(s.mode for s, v in zip(plans, verdicts) if v.fault)
    opponent_faults = sum(1 for v in verdicts if v.notes and not v.fault and
                          any(not n.startswith("claim:") for n in v.notes))
    lines = [
        f"games {len(verdicts)}: {results['win']} won, {results['draw']} drawn, "
        f"{results['loss']} lost by the engine",
        "faults of the engine: " + (", ".join(f"{k} {n}" for k, n in sorted(faults.items()))
                                    or "none"),
        "  illegal move {}, missing move {}, time loss {}, crash {}".format(
            faults["illegal move"], faults["missing move"], faults["time loss"],
            faults["crash"]),
        "faulty games by mode: " + (", ".join(f"{m}: {n}" for m, n in sorted(by_mode.items()))
                                    or "none"),
        f"games ended by an opponent's fault: {opponent_faults}",
    ]
    summary = "\n".join(lines)
    with open(os.path.join(out, "summary.txt"), "a", encoding="utf-8") as file:
        file.write(summary + "\n")
    print(summary)
    return faults


def main():
    args = arguments()
    missing = [o for o in args.opponents.split(",") if o not in engines.OPPONENTS or
               engines.find(engines.OPPONENTS[o]["program"]) is None]
    if missing or not os.access(args.tavrin, os.X_OK):
        print("cannot play: missing", ", ".join(missing or [args.tavrin]))
        return 2
    out = os.path.abspath(args.out)
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    plans = schedule(args)
    lock = threading.Lock()

    def play(plan):
        verdict = game.Game(plan).play()
        with lock:
            text = line_of(plan, verdict)
            print(text, flush=True)
            with open(os.path.join(out, "summary.txt"), "a", encoding="utf-8") as file:
                file.write(text + "\n")
        return verdict

    with concurrent.futures.ThreadPoolExecutor(args.parallel) as pool:
        verdicts = list(pool.map(play, plans))
    with open(os.path.join(out, "summary.json"), "w", encoding="utf-8") as file:
        json.dump([{"plan": vars(s), "verdict": vars(v)} for s, v in zip(plans, verdicts)],
                  file, indent=1)
    return 1 if report(plans, verdicts, out) else 0


if __name__ == "__main__":
    sys.exit(main())
