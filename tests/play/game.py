# One game of the engine under test against another engine, refereed here: both engines are
# set up in force mode, each begins thinking with "go" on its first turn, the engine under
# test gets SIGINT before every opponent move (as xboard sends it), and the referee keeps both
# clocks, tests every move with its own rules and judges the end. The game's verdict names the
# first fault of the engine under test, if any.
import json
import os
import queue
import subprocess
import time
from dataclasses import asdict, dataclass, field

import engines
import rules

HANDSHAKE_BOUND = 10.0
QUIT_BOUND = 5.0
TAVRIN = "tavrin"


@dataclass
class Plan:
    number: int
    tavrin: str  # the program
    mode: int  # 1..8, sent as "threads N"
    ponder: bool
    opponent: str  # a key of engines.OPPONENTS
    tavrin_white: bool
    start_fen: str
    start_moves: list  # coordinate moves played from start_fen before the game proper
    seconds: float  # per period
    period_moves: int  # moves per period, 0 for the whole game
    max_moves: int  # the game is drawn after this many moves of each side
    grace: float  # seconds past a flag that a late move still counts as late, not missing
    folder: str


@dataclass
class Verdict:
    result: str = "*"
    reason: str = ""
    fault: str = ""  # the first fault of the engine under test, "" for none
    detail: str = ""
    fault_fen: str = ""  # the position the fault happened in
    notes: list = field(default_factory=list)  # the opponent's faults and claims
    start_fen: str = ""  # after the opening moves
    moves: list = field(default_factory=list)
    tavrin_clock: float = 0.0  # seconds left at the end
    opponent_clock: float = 0.0


class GameOver(Exception):
    pass


class Game:
    def __init__(self, plan):
        self.plan = plan
        self.verdict = Verdict()
        self.events = queue.Queue()
        os.makedirs(plan.folder, exist_ok=True)
        self.transcript = engines.Transcript(os.path.join(plan.folder, "transcript.txt"))
        self.engines = {}
        self.position = rules.Position.from_fen(plan.start_fen)
        self.keys = []
        self.clock = {}
        self.played = {}
        self.started = {}
        self.opponent = plan.opponent

    # The verdict's helpers: a fault of the engine under test ends the game lost.
    def tavrin_fault(self, kind, detail):
        if not self.verdict.fault:
            self.verdict.fault, self.verdict.detail = kind, detail
            self.verdict.fault_fen = self.position.fen()
        self.end(self.loss_of(TAVRIN), f"{TAVRIN} {kind}")

    def opponent_fault(self, detail):
        self.verdict.notes.append(detail)
        self.end(self.loss_of(self.opponent), f"{self.opponent} {detail}")

    def loss_of(self, who):
        white_lost = (who == TAVRIN) == self.plan.tavrin_white
        return "0-1" if white_lost else "1-0"

    def end(self, result, reason):
        self.verdict.result, self.verdict.reason = result, reason
        raise GameOver()

    def mover(self):
        return TAVRIN if self.position.white_to_move == self.plan.tavrin_white else self.opponent

    def other(self, who):
        return self.opponent if who == TAVRIN else TAVRIN

    def play(self):
        self.transcript.note("referee", "#", json.dumps(asdict(self.plan)))
        try:
            self.start_engines()
            self.setup()
            while True:
                self.judge_position()
                self.turn()
        except GameOver:
            pass
        finally:
            self.finish()
        return self.verdict

    def start_engines(self):
        tavrin_command = [os.path.abspath(self.plan.tavrin)]
        opponent_command = [engines.find(engines.OPPONENTS[self.opponent]["program"])]
        for who, command in ((TAVRIN, tavrin_command), (self.opponent, opponent_command)):
            self.engines[who] = engines.Engine(who, command, os.path.join(self.plan.folder, who),
                                               self.events, self.transcript)
            self.clock[who] = self.plan.seconds
            self.played[who] = 0
            self.started[who] = False
        tavrin, opponent = self.engines[TAVRIN], self.engines[self.opponent]
        tavrin.send("xboard", "protover 2")
        self.expect(TAVRIN, lambda line: line == "feature setboard=1", "its handshake")
        opponent.send("xboard", "protover 2", "ping 1")
        self.expect(self.opponent, lambda line: line.strip() == "pong 1", "pong 1")

    def expect(self, who, wanted, what):
        """Reads until `who` prints a wanted line, within the handshake's bound."""
        deadline = time.monotonic() + HANDSHAKE_BOUND
        while True:
            name, _, line = self.next_event(deadline)
            if name is None:
                break
            if name == who and line is not None and wanted(line):
                return
            self.react(name, line, expecting_move=False)
        if who == TAVRIN:
            self.tavrin_fault("crash", f"no {what} within {HANDSHAKE_BOUND:.0f}s")
        self.opponent_fault(f"gave no {what} within {HANDSHAKE_BOUND:.0f}s")

    def setup(self):
        level = self.level()
        fen = self.plan.start_fen
        tavrin, opponent = self.engines[TAVRIN], self.engines[self.opponent]
        tavrin.send("new", "force", f"threads {self.plan.mode}",
                    "ponder on" if self.plan.ponder else "ponder off", "post", level)
        opponent.send("new", "force", "easy", "nopost", level)
        if fen != rules.START:
            tavrin.send("setboard " + fen)
            opponent.send("setboard " + fen)
        for text in self.plan.start_moves:
            move = self.position.parse_move(text)
            self.position = self.position.make(move)
            tavrin.send(move.text())
            opponent.send(move.text())
        opponent.send("ping 2")
        self.expect(self.opponent, lambda line: line.strip() == "pong 2", "pong 2")
        self.keys.append(self.position.repetition_key())
        self.verdict.start_fen = self.position.fen()

    def level(self):
        seconds = int(self.plan.seconds)
        return f"level {self.plan.period_moves} {seconds // 60}:{seconds % 60:02d} 0"

    def judge_position(self):
        ended = rules.game_end(self.position, self.keys)
        if ended:
            self.end(*ended)
        if len(self.verdict.moves) >= 2 * self.plan.max_moves:
            self.end("1/2-1/2", f"move limit ({self.plan.max_moves} moves)")

    def clocks_for(self, who):
        own, theirs = self.clock[who], self.clock[self.other(who)]
        return f"time {max(int(own * 100), 0)}", f"otim {max(int(theirs * 100), 0)}"

    def turn(self):
        who = self.mover()
        engine = self.engines[who]
        if not self.started[who]:
            engine.send(*self.clocks_for(who), "go")
            self.started[who] = True
        began = time.monotonic()
        deadline = began + self.clock[who] + self.plan.grace
        while True:
            name, at, line = self.next_event(deadline)
            if name is None:
                self.no_move(who)
            text = self.react(name, line, expecting_move=name == who)
            if text is not None:
                break
        self.take_move(who, text, at - began)

    def next_event(self, deadline):
        try:
            return self.events.get(timeout=max(deadline - time.monotonic(), 0))
        except queue.Empty:
            return None, None, None

    def no_move(self, who):
        detail = f"no move line within its {self.clock[who]:.2f}s and {self.plan.grace:.0f}s more"
        if who == TAVRIN:
            self.tavrin_fault("missing move", detail)
        self.opponent_fault("gave no move: " + detail)

    def react(self, who, line, expecting_move):
        """Judges one output line; returns the move text when it is the awaited move."""
        if line is None:
            status = self.exit_status(who)
            if who == TAVRIN:
                self.tavrin_fault("crash", f"output ended, exit status {status}")
            self.opponent_fault(f"ended, exit status {status}")
        words = line.split()
        if not words:
            return None
        if words[0] == "move" and len(words) >= 2:
            if expecting_move:
                return words[1]
            if who == TAVRIN:
                self.tavrin_fault("move out of turn", line)
            self.opponent_fault("moved out of turn: " + line)
        if line.startswith("Illegal move") or words[0] == "tellusererror":
            if who == TAVRIN:
                self.tavrin_fault("refused", line)
            self.opponent_fault("refused: " + line)
        if who != TAVRIN and words[0] == "resign":
            self.end(self.loss_of(who), f"{who} resigns")
        if who != TAVRIN and words[0] in ("1-0", "0-1", "1/2-1/2"):
            self.verdict.notes.append(f"claim: {line}")
        return None

    def exit_status(self, who):
        try:
            return self.engines[who].process.wait(timeout=QUIT_BOUND)
        except subprocess.TimeoutExpired:
            return "none (its output closed, the process still running)"

    def take_move(self, who, text, elapsed):
        move = self.position.parse_move(text)
        if move is None:
            if who == TAVRIN:
                self.tavrin_fault("illegal move", f"move {text}")
            self.opponent_fault(f"illegal move {text}")
        if elapsed > self.clock[who]:
            detail = f"move after {elapsed:.3f}s with {self.clock[who]:.3f}s on its clock"
            if who == TAVRIN:
                self.tavrin_fault("time loss", detail)
            self.opponent_fault("lost on time: " + detail)
        self.clock[who] -= elapsed
        self.played[who] += 1
        if self.plan.period_moves and self.played[who] % self.plan.period_moves == 0:
            self.clock[who] += self.plan.seconds
        self.position = self.position.make(move)
        self.keys.append(self.position.repetition_key())
        self.verdict.moves.append(move.text())
        receiver = self.other(who)
        engine = self.engines[receiver]
        if receiver == TAVRIN:
            engine.interrupt()
        engine.send(*self.clocks_for(receiver), move.text())

    def finish(self):
        self.verdict.tavrin_clock = round(self.clock.get(TAVRIN, 0.0), 3)
        self.verdict.opponent_clock = round(self.clock.get(self.opponent, 0.0), 3)
        for who, engine in self.engines.items():
            if engine.process.poll() is not None:
                continue
            engine.send(f"result {self.verdict.result} {{{self.verdict.reason}}}")
            status = engine.quit(QUIT_BOUND)
            if who == TAVRIN and not self.verdict.fault and status != 0:
                self.verdict.fault = "quit"
                self.verdict.detail = ("still running after quit; killed" if status is None
                                       else f"exit status {status} after quit")
        for engine in self.engines.values():
            engine.kill()
        self.transcript.note("referee", "#", json.dumps(asdict(self.verdict)))
        self.transcript.close()
        with open(os.path.join(self.plan.folder, "game.json"), "w", encoding="utf-8") as out:
            json.dump({"plan": asdict(self.plan), "verdict": asdict(self.verdict)}, out,
                      indent=1)
