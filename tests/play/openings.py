# Start positions: the start position, a few random legal moves from it, and set-up positions
# (middle games and endings, among them two in which the engine once answered with an illegal
# move), each perhaps followed by a random legal move or two. All from one seeded generator,
# so a schedule is the same on every run with the same seed.
import rules

POSITIONS = [
    "8/1kP1n3/1P6/3KN3/3B1pN1/6b1/2P5/8 w - - 8 50",
    "rk3b1r/1R1Rn1p1/p7/2Pp1p1p/q1p4P/P3P1P1/4KP2/8 b - - 3 44",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 9",
    "r2q1rk1/1b1nbppp/p2ppn2/1p6/3NP3/1BN1B3/PPP1QPPP/R4RK1 w - - 0 12",
    "2r2rk1/pp1bqppp/2n1p3/3pP3/3P4/P1PB1N2/5PPP/R2Q1RK1 b - - 2 16",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "8/8/1k6/8/8/3K4/4P3/8 w - - 0 1",
    "8/5pk1/6p1/7p/7P/6P1/5PK1/8 w - - 0 40",
    "4r1k1/p4ppp/1p6/2p5/2P5/1P4P1/P4P1P/4R1K1 b - - 0 30",
    "8/6k1/8/4N3/8/5B2/8/4K3 w - - 0 60",
    "3q2k1/5ppp/8/8/8/8/5PPP/3Q2K1 w - - 0 35",
    "8/3k4/8/2n5/8/8/3K4/4R3 w - - 0 55",
    "r5k1/5ppp/8/8/8/8/5PPP/2R3K1 b - - 0 41",
]


def random_moves(position, count, rng):
    """`count` random legal moves from the position (fewer where the game would end)."""
    moves = []
    for _ in range(count):
        legal = position.legal_moves()
        rng.shuffle(legal)
        for move in legal:
            after = position.make(move)
            if rules.game_end(after, [after.repetition_key()]) is None:
                break
        else:
            break
        position = after
        moves.append(move.text())
    return moves


def start(kind, rng, setboard):
    """(set-up text, moves) for a start of the given kind: "start", "random" or "setup". An
    opponent without set-up gets random moves from the start position instead of "setup"."""
    if kind == "start":
        return rules.START, []
    if kind == "setup" and setboard:
        fen = rng.choice(POSITIONS)
        return fen, random_moves(rules.Position.from_fen(fen), rng.randint(0, 2), rng)
    return rules.START, random_moves(rules.Position.from_fen(rules.START), rng.randint(2, 10),
                                     rng)
