# The referee's own chess rules, independent of the engine under test: positions from set-up
# text, legal moves, move text in coordinate notation, and the end of a game (mate, stalemate,
# the fifty-move rule, threefold repetition, material that cannot mate). Squares are 0..63,
# a1 = 0, h8 = 63; pieces are FEN letters, upper case White.
from dataclasses import dataclass

START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
FILES = "abcdefgh"
KNIGHT = [(1, 2), (2, 1), (2, -1), (1, -2), (-1, -2), (-2, -1), (-2, 1), (-1, 2)]
KING = [(1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1)]
ROOK = [(1, 0), (0, 1), (-1, 0), (0, -1)]
BISHOP = [(1, 1), (-1, 1), (-1, -1), (1, -1)]
# Castling: right letter, king from/to, rook from/to, squares that must be empty, squares the
# king stands on or crosses (none may be attacked).
CASTLINGS = [
    ("K", 4, 6, 7, 5, (5, 6), (4, 5, 6)),
    ("Q", 4, 2, 0, 3, (1, 2, 3), (4, 3, 2)),
    ("k", 60, 62, 63, 61, (61, 62), (60, 61, 62)),
    ("q", 60, 58, 56, 59, (57, 58, 59), (60, 59, 58)),
]
# A right is lost when anything moves from or to its king's or rook's square.
RIGHTS_LOST = {4: "KQ", 7: "K", 0: "Q", 60: "kq", 63: "k", 56: "q"}


def square(name):
    if len(name) != 2 or name[0] not in FILES or name[1] not in "12345678":
        raise ValueError(f"no square: {name!r}")
    return FILES.index(name[0]) + 8 * (int(name[1]) - 1)


def name(sq):
    return FILES[sq % 8] + str(sq // 8 + 1)


def step(sq, df, dr):
    f, r = sq % 8 + df, sq // 8 + dr
    return f + 8 * r if 0 <= f < 8 and 0 <= r < 8 else None


def white(piece):
    return piece.isupper()


@dataclass(frozen=True)
class Move:
    frm: int
    to: int
    promotion: str = ""  # lower-case letter, or "" for none

    def text(self):
        return name(self.frm) + name(self.to) + self.promotion


@dataclass(frozen=True)
class Position:
    board: tuple  # 64 entries: a FEN letter or "."
    white_to_move: bool
    castling: str  # a subset of "KQkq" in that order
    ep: int  # the square behind a pawn that has just made its double step, or -1
    halfmoves: int
    fullmove: int

    @staticmethod
    def from_fen(fen):
        fields = fen.split()
        if len(fields) < 4:
            raise ValueError(f"set-up text needs four fields at least: {fen!r}")
        ranks = fields[0].split("/")
        if len(ranks) != 8:
            raise ValueError(f"not eight ranks: {fen!r}")
        board = ["."] * 64
        for row, text in enumerate(ranks):
            f = 0
            for c in text:
                if c.isdigit():
                    f += int(c)
                elif c in "PNBRQKpnbrqk" and f < 8:
                    board[8 * (7 - row) + f] = c
                    f += 1
                else:
                    raise ValueError(f"bad rank {text!r}: {fen!r}")
            if f != 8:
                raise ValueError(f"rank {text!r} does not hold eight squares: {fen!r}")
        if fields[1] not in ("w", "b"):
            raise ValueError(f"no side to move: {fen!r}")
        castling = "".join(c for c in "KQkq" if c in fields[2])
        ep = -1 if fields[3] == "-" else square(fields[3])
        halfmoves = int(fields[4]) if len(fields) > 4 else 0
        fullmove = int(fields[5]) if len(fields) > 5 else 1
        position = Position(tuple(board), fields[1] == "w", castling, ep, halfmoves, fullmove)
        if board.count("K") != 1 or board.count("k") != 1:
            raise ValueError(f"not one king a side: {fen!r}")
        if any(board[s] in "Pp" for s in list(range(8)) + list(range(56, 64))):
            raise ValueError(f"pawn on rank 1 or 8: {fen!r}")
        if position.attacked(position.king(not position.white_to_move),
                             position.white_to_move):
            raise ValueError(f"the side not to move is in check: {fen!r}")
        return position

    def fen(self):
        rows = []
        for r in range(7, -1, -1):
            text, empty = "", 0
            for f in range(8):
                piece = self.board[8 * r + f]
                if piece == ".":
                    empty += 1
                    continue
                text += (str(empty) if empty else "") + piece
                empty = 0
            rows.append(text + (str(empty) if empty else ""))
        return " ".join(["/".join(rows), "w" if self.white_to_move else "b",
                         self.castling or "-", name(self.ep) if self.ep >= 0 else "-",
                         str(self.halfmoves), str(self.fullmove)])

    def king(self, of_white):
        return self.board.index("K" if of_white else "k")

    def attacked(self, sq, by_white):
        """Whether a piece of the given side attacks the square."""
        b = self.board
        own = (lambda p: p.isupper()) if by_white else (lambda p: p.islower())
        pawn_rank = -1 if by_white else 1
        for df in (-1, 1):
            s = step(sq, df, pawn_rank)
            if s is not None and b[s] == ("P" if by_white else "p"):
                return True
        for steps, kinds in ((KNIGHT, "N"), (KING, "K")):
            for df, dr in steps:
                s = step(sq, df, dr)
                if s is not None and own(b[s]) and b[s].upper() == kinds:
                    return True
        for rays, kinds in ((ROOK, "RQ"), (BISHOP, "BQ")):
            for df, dr in rays:
                s = step(sq, df, dr)
                while s is not None and b[s] == ".":
                    s = step(s, df, dr)
                if s is not None and own(b[s]) and b[s].upper() in kinds:
                    return True
        return False

    def in_check(self):
        return self.attacked(self.king(self.white_to_move), not self.white_to_move)

    def _mine(self, piece):
        return piece != "." and white(piece) == self.white_to_move

    def _theirs(self, piece):
        return piece != "." and white(piece) != self.white_to_move

    def pseudo_moves(self):
        b, moves = self.board, []
        for sq, piece in enumerate(b):
            if not self._mine(piece):
                continue
            kind = piece.upper()
            if kind == "P":
                self._pawn_moves(sq, moves)
            elif kind in "NK":
                for df, dr in KNIGHT if kind == "N" else KING:
                    s = step(sq, df, dr)
                    if s is not None and not self._mine(b[s]):
                        moves.append(Move(sq, s))
            else:
                rays = {"R": ROOK, "B": BISHOP, "Q": ROOK + BISHOP}[kind]
                for df, dr in rays:
                    s = step(sq, df, dr)
                    while s is not None and b[s] == ".":
                        moves.append(Move(sq, s))
                        s = step(s, df, dr)
                    if s is not None and self._theirs(b[s]):
                        moves.append(Move(sq, s))
        self._castlings(moves)
        return moves

    def _pawn_moves(self, sq, moves):
        b = self.board
        forward = 1 if self.white_to_move else -1
        last = 7 if self.white_to_move else 0
        home = 1 if self.white_to_move else 6

        def add(to):
            if to // 8 == last:
                moves.extend(Move(sq, to, p) for p in "qrbn")
            else:
                moves.append(Move(sq, to))

        one = step(sq, 0, forward)
        if one is not None and b[one] == ".":
            add(one)
            two = step(one, 0, forward)
            if sq // 8 == home and b[two] == ".":
                moves.append(Move(sq, two))
        for df in (-1, 1):
            s = step(sq, df, forward)
            if s is not None and (self._theirs(b[s]) or s == self.ep):
                add(s)

    def _castlings(self, moves):
        b = self.board
        for right, king_from, king_to, rook_from, _, empty, crossed in CASTLINGS:
            if right not in self.castling or white(right) != self.white_to_move:
                continue
            if b[king_from] != ("K" if self.white_to_move else "k"):
                continue
            if b[rook_from] != ("R" if self.white_to_move else "r"):
                continue
            if any(b[s] != "." for s in empty):
                continue
            if any(self.attacked(s, not self.white_to_move) for s in crossed):
                continue
            moves.append(Move(king_from, king_to))

    def make(self, move):
        """The position after a move of the generator (legal or not)."""
        b = list(self.board)
        piece = b[move.frm]
        capture = b[move.to] != "."
        if piece.upper() == "P" and move.to == self.ep:
            b[move.to + (-8 if self.white_to_move else 8)] = "."
            capture = True
        b[move.to] = piece
        b[move.frm] = "."
        if move.promotion:
            b[move.to] = move.promotion.upper() if self.white_to_move else move.promotion
        if piece.upper() == "K" and abs(move.to - move.frm) == 2:
            for _, king_from, king_to, rook_from, rook_to, _, _ in CASTLINGS:
                if (king_from, king_to) == (move.frm, move.to):
                    b[rook_to], b[rook_from] = b[rook_from], "."
        lost = RIGHTS_LOST.get(move.frm, "") + RIGHTS_LOST.get(move.to, "")
        castling = "".join(c for c in self.castling if c not in lost)
        ep = -1
        if piece.upper() == "P" and abs(move.to - move.frm) == 16:
            ep = (move.frm + move.to) // 2
        halfmoves = 0 if capture or piece.upper() == "P" else self.halfmoves + 1
        fullmove = self.fullmove + (0 if self.white_to_move else 1)
        return Position(tuple(b), not self.white_to_move, castling, ep, halfmoves, fullmove)

    def legal_moves(self):
        result = []
        for move in self.pseudo_moves():
            after = self.make(move)
            if not after.attacked(after.king(self.white_to_move), after.white_to_move):
                result.append(move)
        return result

    def parse_move(self, text):
        """The legal move that the text names, or None. Coordinate notation with an optional
        promotion letter in either case (a pawn reaching the last rank without one becomes a
        queen, as the protocol's engines read it), or castling as O-O / O-O-O."""
        text = text.strip().rstrip("+#").replace("=", "")
        legal = self.legal_moves()
        if text in ("O-O", "0-0", "O-O-O", "0-0-0"):
            rank = 0 if self.white_to_move else 7
            to = 8 * rank + (6 if len(text) == 3 else 2)
            text = name(8 * rank + 4) + name(to)
        if len(text) not in (4, 5):
            return None
        try:
            frm, to = square(text[:2]), square(text[2:4])
        except ValueError:
            return None
        promotion = text[4:].lower()
        candidates = [m for m in legal if m.frm == frm and m.to == to]
        if promotion:
            candidates = [m for m in candidates if m.promotion == promotion]
        elif any(m.promotion for m in candidates):
            candidates = [m for m in candidates if m.promotion == "q"]
        return candidates[0] if len(candidates) == 1 else None

    def repetition_key(self):
        """What makes two positions the same for repetition: pieces, side, rights, and an
        en-passant square only where a capture there is legal."""
        ep = self.ep
        if ep >= 0 and not any(m.to == ep and self.board[m.frm].upper() == "P"
                               for m in self.legal_moves()):
            ep = -1
        return (self.board, self.white_to_move, self.castling, ep)

    def cannot_mate(self):
        """Neither side can mate: bare kings, a lone minor piece, or bishops on one colour."""
        rest = [(sq, p) for sq, p in enumerate(self.board) if p not in ".Kk"]
        if len(rest) <= 1:
            return all(p.upper() in "NB" for _, p in rest)
        if all(p.upper() == "B" for _, p in rest):
            colours = {(sq % 8 + sq // 8) % 2 for sq, _ in rest}
            return len(colours) == 1
        return False


def game_end(position, keys):
    """The result and reason when the game is over in this position, else None. `keys` holds
    the repetition keys of every position of the game so far, this one included."""
    if not position.legal_moves():
        if position.in_check():
            winner = "Black" if position.white_to_move else "White"
            return ("0-1" if winner == "Black" else "1-0", f"{winner} mates")
        return ("1/2-1/2", "stalemate")
    if position.halfmoves >= 100:
        return ("1/2-1/2", "fifty-move rule")
    if keys.count(position.repetition_key()) >= 3:
        return ("1/2-1/2", "threefold repetition")
    if position.cannot_mate():
        return ("1/2-1/2", "insufficient material")
    return None


def perft(position, depth):
    if depth == 0:
        return 1
    moves = position.legal_moves()
    if depth == 1:
        return len(moves)
    return sum(perft(position.make(m), depth - 1) for m in moves)
