# The referee's rules: move generation against public perft counts, move text, set-up text,
# and the judged ends of a game.
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import rules  # noqa: E402

P = rules.Position.from_fen


class Perft(unittest.TestCase):
    # Castling through and out of check, en passant (with its pins), every promotion.
    CASES = [
        (rules.START, 3, 8902),
        ("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2, 2039),
        ("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, 43238),
        ("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467),
        ("rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379),
    ]

    def test_counts(self):
        for fen, depth, nodes in self.CASES:
            with self.subTest(fen=fen):
                self.assertEqual(rules.perft(P(fen), depth), nodes)


class MoveText(unittest.TestCase):
    CASES = [
        # (position, text, the move it names or None)
        (rules.START, "e2e4", "e2e4"),
        (rules.START, "e2e5", None),
        (rules.START, "e7e5", None),  # the side not to move
        (rules.START, "e3e4", None),  # from an empty square
        (rules.START, "xyzw", None),
        (rules.START, "e2", None),
        ("4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8", "a7a8q"),  # no letter: a queen
        ("4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8N", "a7a8n"),
        ("4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8=r", "a7a8r"),
        ("4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "e1g1"),
        ("4k3/8/8/8/8/8/8/4K2R w K - 0 1", "O-O", "e1g1"),
        ("4k3/8/8/8/8/8/8/4K2R w - - 0 1", "e1g1", None),  # no right
        ("4k3/8/8/8/8/8/5r2/4K2R w K - 0 1", "e1g1", None),  # through an attacked square
        ("r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "0-0-0", "e8c8"),
        ("4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", "e1d1", "e1d1"),
        ("4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", "e1f1", "e1f1"),
        ("4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", "e2d3", None),  # pinned
        ("8/1kP1n3/1P6/3KN3/3B1pN1/6b1/2P5/8 w - - 8 50", "e5c4", None),  # king left in check
        ("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "e5d6"),
        ("4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", "e5d6", None),
    ]

    def test_parse(self):
        for fen, text, expected in self.CASES:
            with self.subTest(fen=fen, text=text):
                move = P(fen).parse_move(text)
                self.assertEqual(move.text() if move else None, expected)

    def test_making_moves_keeps_rights_and_squares(self):
        position = P("r3k2r/8/8/8/1p6/8/P7/R3K2R w KQkq - 5 9")
        for text in ("a2a4", "b4a3", "h1h8"):
            position = position.make(position.parse_move(text))
        self.assertEqual(position.fen(), "r3k2R/8/8/8/8/p7/8/R3K3 b Qq - 0 10")


class SetUp(unittest.TestCase):
    def test_round_trip(self):
        for fen in (rules.START, "8/1kP1n3/1P6/3KN3/3B1pN1/6b1/2P5/8 w - - 8 50"):
            self.assertEqual(P(fen).fen(), fen)

    def test_refused(self):
        for fen in ["rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",  # seven ranks
                    "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                    "4k3/8/8/8/8/8/8/8 w - - 0 1",  # no white king
                    "P3k3/8/8/8/8/8/8/4K3 w - - 0 1",
                    "4k3/4Q3/8/8/8/8/8/4K3 w - - 0 1",  # the side not to move in check
                    "4k3/8/8/8/8/8/8/4K3 x - - 0 1",
                    "4k3/8/8/8/8/8/8/4K3 w - e9 0 1"]:
            with self.subTest(fen=fen), self.assertRaises(ValueError):
                P(fen)


class GameEnd(unittest.TestCase):
    CASES = [
        ("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",
         ("0-1", "Black mates")),
        ("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", ("1/2-1/2", "stalemate")),
        ("7k/8/6K1/8/8/8/8/R7 w - - 99 80", None),
        ("7k/8/6K1/8/8/8/8/R7 b - - 100 80", ("1/2-1/2", "fifty-move rule")),
        # Mate on the hundredth half-move is mate.
        ("R6k/8/6K1/8/8/8/8/8 b - - 100 80", ("1-0", "White mates")),
        ("7k/8/6K1/8/8/8/8/8 w - - 0 1", ("1/2-1/2", "insufficient material")),
        ("7k/8/6K1/8/8/8/8/6N1 w - - 0 1", ("1/2-1/2", "insufficient material")),
        ("7k/8/6K1/8/8/8/b7/7B w - - 0 1", ("1/2-1/2", "insufficient material")),
        ("7k/8/6K1/8/8/8/8/5NN1 w - - 0 1", None),
        ("7k/8/6K1/8/8/8/8/b6B w - - 0 1", None),  # bishops on both colours
        ("7k/8/6K1/8/8/8/7P/8 w - - 0 1", None),
    ]

    def test_positions(self):
        for fen, expected in self.CASES:
            with self.subTest(fen=fen):
                position = P(fen)
                self.assertEqual(rules.game_end(position, [position.repetition_key()]),
                                 expected)

    def test_threefold_repetition(self):
        position = P(rules.START)
        keys = [position.repetition_key()]
        shuffle = ["g1f3", "g8f6", "f3g1", "f6g8"]
        for number, text in enumerate(shuffle * 2, 1):
            self.assertIsNone(rules.game_end(position, keys), f"after {number - 1} moves")
            position = position.make(position.parse_move(text))
            keys.append(position.repetition_key())
        self.assertEqual(rules.game_end(position, keys), ("1/2-1/2", "threefold repetition"))

    def test_en_passant_counts_for_repetition_only_when_it_can_be_taken(self):
        after_double_step = P(rules.START).make(P(rules.START).parse_move("e2e4"))
        same_without = P("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1")
        self.assertEqual(after_double_step.repetition_key(), same_without.repetition_key())
        takeable = P("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1")
        self.assertNotEqual(takeable.repetition_key(),
                            P("4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1").repetition_key())


if __name__ == "__main__":
    unittest.main()
