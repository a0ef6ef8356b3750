#!/usr/bin/env python3
# A stand-in engine for the referee's own tests: speaks enough of the xboard protocol to play,
# answers at once with its first legal move, and misbehaves on its first turn as told by its
# one argument: good, illegal, silent, late (moves after LATE seconds), crash, noquit, twice.
import os
import signal
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import rules  # noqa: E402

LATE = 1.5


def main():
    kind = sys.argv[1] if len(sys.argv) > 1 else "good"
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    position = rules.Position.from_fen(rules.START)
    playing = None  # the side it plays: True for White
    turns = 0

    def say(text):
        sys.stdout.write(text + "\n")
        sys.stdout.flush()

    def think():
        nonlocal position, turns
        if playing != position.white_to_move or not position.legal_moves():
            return
        turns += 1
        move = position.legal_moves()[0]
        if turns == 1 and kind == "illegal":
            say("move a1a1")
            return
        if turns == 1 and kind == "silent":
            return
        if turns == 1 and kind == "crash":
            os._exit(3)
        if turns == 1 and kind == "late":
            time.sleep(LATE)
        position = position.make(move)
        if turns == 1 and kind == "twice":
            # One write for both lines, so the referee reads the second before the opponent can
            # answer the first and the verdict cannot depend on who is scheduled first.
            say("move " + move.text() + "\nmove " + position.legal_moves()[0].text())
            return
        say("move " + move.text())

    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words == ["xboard"]:
            say("feature setboard=1")
        elif words[0] == "ping":
            say("pong " + " ".join(words[1:]))
        elif words[0] == "new":
            position, playing = rules.Position.from_fen(rules.START), False
        elif words[0] == "force":
            playing = None
        elif words[0] == "setboard":
            position = rules.Position.from_fen(" ".join(words[1:]))
        elif words[0] == "go":
            playing = position.white_to_move
            think()
        elif words[0] == "quit":
            break
        else:
            move = position.parse_move(words[0]) if len(words) == 1 else None
            if move is not None:
                position = position.make(move)
                think()
    if kind == "noquit":
        time.sleep(60)


if __name__ == "__main__":
    main()
