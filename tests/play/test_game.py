# The referee's verdicts, with stand-in engines (fake_engine.py) in both seats: each fault of
# the engine under test is named as such, a sound game ends as the rules say, and the engine
# under test gets SIGINT before every opponent move. Clocks are generous, except where the
# fault is being late or silent, so a loaded machine changes no verdict.
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import engines  # noqa: E402
import game  # noqa: E402
import rules  # noqa: E402


def stand_in(folder, kind):
    path = os.path.join(folder, f"fake-{kind}")
    with open(path, "w", encoding="utf-8") as script:
        script.write(f"#!/bin/sh\nexec '{sys.executable}' '{HERE}/fake_engine.py' {kind}\n")
    os.chmod(path, 0o755)
    return path


class Verdicts(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.folder = self.scratch.name
        engines.OPPONENTS["stand-in"] = {"program": stand_in(self.folder, "good"),
                                         "setboard": True}

    def tearDown(self):
        del engines.OPPONENTS["stand-in"]
        self.scratch.cleanup()

    def play(self, kind, fen=rules.START, moves=("e2e4",), seconds=30.0, grace=3.0,
             tavrin_white=True):
        plan = game.Plan(number=1, tavrin=stand_in(self.folder, kind), mode=1, ponder=False,
                         opponent="stand-in", tavrin_white=tavrin_white, start_fen=fen,
                         start_moves=list(moves), seconds=seconds, period_moves=0, max_moves=4,
                         grace=grace, folder=os.path.join(self.folder, f"game-{kind}"))
        return game.Game(plan).play(), plan.folder

    def test_faults_of_the_engine_under_test(self):
        cases = [
            # (kind, seconds on the clock, grace, fault); the late one moves after 1.5 s.
            ("illegal", 30.0, 3.0, "illegal move"),
            ("silent", 0.5, 0.5, "missing move"),
            ("late", 0.5, 30.0, "time loss"),
            ("crash", 30.0, 3.0, "crash"),
            ("twice", 30.0, 3.0, "move out of turn"),
            ("noquit", 30.0, 3.0, "quit"),
        ]
        first_turn = ("illegal", "silent", "late", "crash")
        for kind, seconds, grace, fault in cases:
            with self.subTest(kind=kind):
                verdict, _ = self.play(kind, seconds=seconds, grace=grace, tavrin_white=False)
                self.assertEqual(verdict.fault, fault, verdict.detail)
                if fault != "quit":
                    self.assertEqual(verdict.result, "1-0")
                if kind in first_turn:
                    self.assertEqual(verdict.fault_fen, verdict.start_fen)

    def test_sound_game_ends_at_the_move_limit_with_an_interrupt_before_each_opponent_move(self):
        verdict, folder = self.play("good")
        self.assertEqual((verdict.fault, verdict.result), ("", "1/2-1/2"))
        self.assertEqual(verdict.reason, "move limit (4 moves)")
        self.assertEqual(len(verdict.moves), 8)
        # Black, the opponent, moves first; what the engine under test is sent, in order.
        with open(os.path.join(folder, "transcript.txt"), encoding="utf-8") as transcript:
            sent = [line.split()[1:] for line in transcript]
        sent = [words for words in sent if words[0] == "tavrin" and words[1] in "<!"]
        delivered = [i for i, words in enumerate(sent) if words[2:] in
                     ([move] for move in verdict.moves[0::2])]
        self.assertEqual(len(delivered), 4)
        for i in delivered:
            self.assertEqual(sent[i - 3], ["tavrin", "!", "SIGINT"], sent[i - 3:i + 1])

    def test_a_game_that_is_over_at_the_start_is_judged_without_a_move(self):
        mated = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3"
        verdict, _ = self.play("silent", fen=mated, moves=())
        self.assertEqual((verdict.fault, verdict.result, verdict.reason),
                         ("", "0-1", "Black mates"))
        self.assertEqual(verdict.moves, [])


if __name__ == "__main__":
    unittest.main()
