#!/usr/bin/env python3
# Front-end test: two games of the engine against another engine under the real xboard, on a
# private X display, and a verdict from xboard's debug file, the saved games and the engine's
# own record (engine_wrapper.py): no illegal move, no loss on time, no disconnect, no engine
# that ended before "quit" or lived on after it. Exits 77 (skipped) when xboard, Xvfb or the
# opponent is missing, unless TAVRIN_REQUIRE_FRONTEND=1.
import argparse
import json
import os
import re
import select
import shutil
import subprocess
import sys
import time

SKIPPED = 77
HERE = os.path.dirname(os.path.abspath(__file__))
SEARCH_PATH = os.environ.get("PATH", "") + ":/usr/games:/usr/local/games"
# Two games of at most LONG_GAME moves at 40 moves a minute each side, with room for the
# handshake's wait and a slow machine.
LONG_GAME = 80
XBOARD_BOUND = 600
DISPLAY_BOUND = 60  # for Xvfb to name its display
TEST_BOUND = 700  # CTest's time-out of the test
AFTER_XBOARD = 30  # the display, the wait for the record and the verdict
QUIT_BOUND = 3.0
# Pondering, the engine still runs a search when the opponent's move arrives, at nearly every
# move; a search that finished its depth early has ended. The share of processor time it gets
# depends on what else the machine runs, so it is shown but not judged.
PONDER_SHARE = 0.5
MOVE = re.compile(r"[a-h][1-8][a-h][1-8][qrbn]?")

# xboard's words for the end of a game through the opponent's crash.
OPPONENT_DIED = re.compile(r"second chess program")

# xboard's words for a game that ended through a fault of one side or of the session.
FAULTS = [
    (re.compile(r"[Ff]orfeit due to (invalid|illegal) move"), "illegal move"),
    (re.compile(r"Illegal move"), "illegal move"),
    (re.compile(r"exited unexpectedly"), "engine disconnected"),
    (re.compile(r"xboard exit"), "game not finished (xboard exit)"),
    (re.compile(r"False (illegal-move|win|draw) claim"), "false claim"),
]


def find(program):
    return shutil.which(program, path=SEARCH_PATH)


def fail(problems):
    for problem in problems:
        print("FAULT:", problem)
    return 1


def start_display():
    """Starts Xvfb on a free display; returns the process and the display number."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen([find("Xvfb"), "-displayfd", str(write_end), "-nolisten", "tcp",
                             "-screen", "0", "1280x1024x24"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + DISPLAY_BOUND
    with os.fdopen(read_end, "rb", buffering=0) as reader:
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([reader], [], [], max(deadline - time.monotonic(), 0))
            byte = reader.read(1) if ready else b""
            if not byte:
                break
            number += byte
    if not number.strip():
        xvfb.kill()
        xvfb.wait()
        raise RuntimeError("Xvfb did not report a display")
    return xvfb, number.decode().strip()


def stop_display(xvfb):
    xvfb.terminate()
    try:
        xvfb.wait(timeout=10)
    except subprocess.TimeoutExpired:
        xvfb.kill()
        xvfb.wait()


def launcher(work, name, settings=""):
    """An engine's command: the wrapper, run by the interpreter that runs this test, with
    `settings` (shell assignments) in its environment."""
    path = os.path.join(work, name + "-wrapped")
    wrapper = os.path.join(HERE, "engine_wrapper.py")
    with open(path, "w", encoding="utf-8") as script:
        script.write(f"#!/bin/sh\n{settings}exec '{sys.executable}' '{wrapper}'\n")
    os.chmod(path, 0o755)
    return path


def opponent(work):
    """Fairy-Max under the wrapper too, without xboard's "computer", after which it crashes
    about every other time (a segmentation fault, seen on its own as well)."""
    settings = (f"TAVRIN_ENGINE='{find('fairymax')}' "
                f"TAVRIN_RECORD='{os.path.join(work, 'opponent-record.json')}' "
                "TAVRIN_DROP=computer ")
    return launcher(work, "fairymax", settings)


def xboard_command(work, ponder):
    command = [
        find("xboard"),
        "-fcp", launcher(work, "tavrin"), "-fd", os.path.join(work, "tavrin"),
        "-firstPgnName", "Tavrin",
        "-scp", opponent(work), "-sd", os.path.join(work, "fairymax"),
        "-matchGames", "2", "-mps", "40", "-tc", "1",
        "-saveGameFile", os.path.join(work, "games.pgn"),
        "-autoCallFlag", "true", "-testLegality", "true", "-popupExitMessage", "false",
        "-debugMode", "true", "-nameOfDebugFile", os.path.join(work, "xboard.debug"),
        "-adjudicateDrawMoves", str(LONG_GAME),
        # The wrapper, not xboard's kill signal, judges how long the engine takes to quit.
        "-delayAfterQuit", "10",
        "-ponderNextMove", "true" if ponder else "false",
    ]
    if ponder:
        # The engine knows no "hard": it ponders after "ponder on", sent with every new game.
        command += ["-firstInitString", "new\\nrandom\\nponder on\\n"]
    return command


def games(pgn_text):
    """The games of the saved file: (White, Black, Result, the result's comment)."""
    found = []
    for block in re.split(r"\n(?=\[Event )", pgn_text.strip()):
        tags = dict(re.findall(r'^\[(\w+) "([^"]*)"\]', block, re.M))
        ending = re.search(r"(\{[^{}]*\})\s*(1-0|0-1|1/2-1/2|\*)\s*$", block)
        found.append((tags.get("White"), tags.get("Black"), tags.get("Result"),
                      ending.group(1) if ending else ""))
    return found


def judge_games(pgn_text, debug_text):
    problems = []
    played = games(pgn_text) if pgn_text.strip() else []
    if len(played) != 2:
        problems.append(f"{len(played)} games saved instead of 2")
    for number, (white, black, result, comment) in enumerate(played, 1):
        print(f"game {number}: {white} - {black} {result} {comment}")
        if "Tavrin" not in (white, black):
            problems.append(f"game {number}: Tavrin did not play")
        if result not in ("1-0", "0-1", "1/2-1/2"):
            problems.append(f"game {number}: no result ({result})")
        loser = black if result == "1-0" else white if result == "0-1" else None
        if "on time" in comment and loser == "Tavrin":
            problems.append(f"game {number}: Tavrin lost on time {comment}")
        for pattern, what in FAULTS:
            if pattern.search(comment):
                problems.append(f"game {number}: {what} {comment}")
    for line in debug_text.splitlines():
        if any(pattern.search(line) for pattern, _ in FAULTS) or "<first : tellusererror" in line:
            problems.append(f"xboard debug: {line.strip()}")
    return problems


def judge_engine(work, record_path, ponder, debug_text):
    """The engine's life as the wrapper saw it, and its own log."""
    if not os.path.exists(record_path):
        return ["no engine record: the wrapper did not see the engine end"]
    with open(record_path, encoding="utf-8") as source:
        record = json.load(source)
    inputs = record["inputs"]
    interrupts = sum(1 for _, name in record["signals"] if name == "SIGINT")
    print(f"engine: {len(inputs)} input lines, {interrupts} interrupts, "
          f"status {record['status']}, quit at {record['quit_time']}s, "
          f"ended at {record['exit_time']}s")
    problems = []
    quit_time = record["quit_time"]
    if quit_time is None:
        problems.append(f"engine ended at {record['exit_time']}s without being told to quit "
                        f"(last input: {inputs[-1] if inputs else None})")
    elif record["killed_after_quit"]:
        problems.append("engine still alive after quit; killed")
    elif record["exit_time"] - quit_time > QUIT_BOUND:
        problems.append(f"engine took {record['exit_time'] - quit_time:.1f}s to quit")
    if record["status"] != 0:
        problems.append(f"engine exit status {record['status']}")
    if interrupts == 0:
        problems.append("xboard sent no interrupt: the test did not see what it is for")
    # The games begin with the first line after the handshake and xboard's wait that follows it.
    if quit_time is not None and len(inputs) > 3:
        share = record["cpu_seconds"] / max(quit_time - inputs[3][0], 1.0)
        print(f"engine: {record['cpu_seconds']}s of processor time, {share:.2f} of the games")
    searching = searching_share(inputs)
    if searching is not None:
        print(f"engine: a search ran at {searching:.2f} of the opponent's moves")
    if ponder and (searching is None or searching < PONDER_SHARE):
        problems.append(f"engine searched at {searching} of the opponent's moves: no pondering")
    if pid_alive(record["pid"]):
        problems.append(f"engine process {record['pid']} still alive")
    log_path = os.path.join(work, "tavrin", "Tavrin.log")
    log = open(log_path, encoding="latin-1").read() if os.path.exists(log_path) else ""
    problems += judge_log(log, record, debug_text)
    return problems


def searching_share(inputs):
    """Of the opponent's moves, the share that found the engine with more threads than it has
    when idle, as at the first "new", before any search."""
    begun = next((i for i, (_, text, _) in enumerate(inputs) if text.split() == ["new"]), None)
    if begun is None or inputs[begun][2] is None:
        return None
    idle = inputs[begun][2]
    moves = [threads for _, text, threads in inputs[begun:]
             if threads is not None and MOVE.fullmatch(text.strip())]
    if not moves:
        return None
    return sum(1 for threads in moves if threads > idle) / len(moves)


def log_records(log):
    """The log as (heading, text) records; None when it is no sequence of whole records."""
    if not log.endswith("\n"):
        return None
    records = []
    for line in log[:-1].split("\n"):
        if line in ("Input:", "Output:") and (not records or records[-1][0] == "Output:" or
                                              records[-1][1] is not None):
            records.append([line, None])
        elif records and (records[-1][0] == "Output:" or records[-1][1] is None):
            records[-1][1] = line if records[-1][1] is None else records[-1][1] + "\n" + line
        else:
            return None
    if records and records[-1][1] is None:
        return None
    return records


def judge_log(log, record, debug_text):
    """The log holds every line the engine was sent, in order and each once, up to "quit"; or,
    when xboard's termination signal right after "quit" came first, up to a line that came after
    the engine's last move. Every move the engine printed, as xboard read it, has its record."""
    records = log_records(log)
    if records is None:
        return ["Tavrin.log does not end on a whole record"]
    problems = []
    logged = [text for heading, text in records if heading == "Input:"]
    sent = [text for _, text, _ in record["inputs"]]
    if len(logged) > len(sent):
        problems.append(f"Tavrin.log holds {len(logged)} input records for {len(sent)} lines")
    for number, (items, line) in enumerate(zip(logged, sent), 1):
        word = line.split()[:1]
        if word and word[0].isalpha() and items.split(" ")[0] != word[0]:
            problems.append(f"Tavrin.log input record {number} is {items!r} for {line!r}")
            break
    # What the signal may leave unread: lines that xboard sent after it read the engine's last
    # move, the last of them "quit".
    debug = debug_text.splitlines()
    moved = [i for i, line in enumerate(debug) if re.match(r"\d+ <first : move ", line)]
    after_last_move = sum(1 for line in debug[moved[-1] if moved else 0:]
                          if re.match(r"\d+ >first : ", line))
    unread = sent[len(logged):]
    if unread:
        terminated = any(name == "SIGTERM" for _, name in record["signals"])
        if not terminated or len(unread) > after_last_move or \
                unread[-1].split()[:1] != ["quit"]:
            problems.append(f"Tavrin.log lacks the input records of {unread}")
    printed = [debug[i].split()[-1] for i in moved]
    moves_logged = [text[len("move "):] for heading, text in records
                    if heading == "Output:" and text.startswith("move ")]
    if moves_logged[:len(printed)] != printed:
        problems.append(f"Tavrin.log records {len(moves_logged)} moves, xboard read "
                        f"{len(printed)}, not the same")
    return problems


def pid_alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    # A zombie is ended; only its parent has not yet collected it.
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii") as stat:
            return stat.read().split(")")[-1].split()[0] != "Z"
    except OSError:
        return False


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--tavrin", required=True, help="the engine program")
    parser.add_argument("--work", required=True, help="folder for this run (made anew)")
    parser.add_argument("--ponder", action="store_true", help="pondering on for both engines")
    args = parser.parse_args()

    missing = [name for name in ("xboard", "Xvfb", "fairymax") if find(name) is None]
    if missing:
        message = "needs " + ", ".join(missing) + " (Debian: xboard xvfb fairymax)"
        if os.environ.get("TAVRIN_REQUIRE_FRONTEND") == "1":
            return fail([message])
        print("SKIP:", message)
        return SKIPPED

    work = os.path.abspath(args.work)
    began = time.monotonic()
    problems, opponent_died = play_match(args, work)
    # The opponent is not under test: a match it ended by crashing is played again, while the
    # time left allows a whole match. The last such attempt's files are kept beside.
    while problems and opponent_died and \
            time.monotonic() - began + XBOARD_BOUND + AFTER_XBOARD < TEST_BOUND:
        print("the opponent ended the match by crashing; it is played again:",
              "; ".join(problems))
        shutil.rmtree(work + "-opponent-crashed", ignore_errors=True)
        os.rename(work, work + "-opponent-crashed")
        problems, opponent_died = play_match(args, work)
    if problems:
        if opponent_died:
            problems.append("the opponent crashed (see the kernel log)")
        return fail(problems)
    print("PASS: two games under xboard without a fault" + (", pondering" if args.ponder else ""))
    return 0


def play_match(args, work):
    """Plays the two games in `work` (made anew) and judges them; returns the problems and
    whether the opponent's end ended the match."""
    shutil.rmtree(work, ignore_errors=True)
    for folder in ("home", "tavrin", "fairymax"):
        os.makedirs(os.path.join(work, folder))
    record_path = os.path.join(work, "engine-record.json")
    environment = dict(os.environ, HOME=os.path.join(work, "home"),
                       TAVRIN_ENGINE=os.path.abspath(args.tavrin), TAVRIN_RECORD=record_path)
    xvfb, display = start_display()
    environment["DISPLAY"] = ":" + display
    began = time.monotonic()
    problems = []
    try:
        with open(os.path.join(work, "xboard.out"), "wb") as out:
            xboard = subprocess.Popen(xboard_command(work, args.ponder), env=environment,
                                      cwd=work, stdin=subprocess.DEVNULL, stdout=out,
                                      stderr=subprocess.STDOUT)
            try:
                status = xboard.wait(timeout=XBOARD_BOUND)
                if status != 0:
                    problems.append(f"xboard exit status {status}")
            except subprocess.TimeoutExpired:
                problems.append(f"xboard did not finish within {XBOARD_BOUND}s")
                xboard.kill()
                xboard.wait()
    finally:
        stop_display(xvfb)
    print(f"xboard ran {time.monotonic() - began:.0f}s; files in {work}")
    # The wrapper writes its record when the engine has ended; give it a moment after xboard.
    deadline = time.monotonic() + 15
    while not os.path.exists(record_path) and time.monotonic() < deadline:
        time.sleep(0.2)

    def read(name):
        path = os.path.join(work, name)
        return open(path, encoding="latin-1").read() if os.path.exists(path) else ""

    debug = read("xboard.debug")
    problems += judge_games(read("games.pgn"), debug)
    engine_problems = judge_engine(work, record_path, args.ponder, debug)
    opponent_died = not engine_problems and any(
        OPPONENT_DIED.search(line) for line in debug.splitlines() if line.startswith("GameEnds("))
    return problems + engine_problems, opponent_died


if __name__ == "__main__":
    sys.exit(main())
