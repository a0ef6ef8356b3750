#!/usr/bin/env python3
# Stands between xboard and the engine: starts the engine named by TAVRIN_ENGINE, passes it
# every input line (but those whose first word TAVRIN_DROP lists, separated by commas) and
# every interrupt and termination signal that xboard sends, and writes
# what happened to TAVRIN_RECORD (JSON): the input with its arrival times and the engine's
# number of threads at each, the signals, how and when the engine ended, and its processor
# time. Its output goes straight to xboard.
import json
import os
import signal
import subprocess
import sys
import threading
import time

# After "quit" the engine must end by itself within this many seconds; then it is killed, so
# that nothing of the test stays behind, and the record says so.
QUIT_GRACE = 5.0

started = time.monotonic()


def now():
    return round(time.monotonic() - started, 3)


def thread_count(pid):
    """The engine's threads as the line arrives, before it reads it; None without /proc."""
    try:
        return len(os.listdir(f"/proc/{pid}/task"))
    except OSError:
        return None


def main():
    engine = os.environ["TAVRIN_ENGINE"]
    record_path = os.environ["TAVRIN_RECORD"]
    # Lines whose first word is one of these are recorded but not passed on.
    dropped = set(os.environ.get("TAVRIN_DROP", "").split(",")) - {""}
    record = {"engine": engine, "pid": None, "inputs": [], "signals": [], "status": None,
              "exit_time": None, "quit_time": None, "killed_after_quit": False}
    lock = threading.Lock()  # between the input pump and the main loop, never in a handler
    engine_pid = [None]  # while the engine has not been collected

    # A handler runs on the main thread between any two of its steps, inside the main loop's
    # locked blocks and inside another handler (xboard sends SIGINT and SIGTERM a millisecond
    # apart), so it takes no lock: appending to a list is one step. It signals the process by
    # number, as Popen.send_signal would first collect an ended engine, whose status the main
    # loop then could not read.
    def forward(signum, _frame):
        record["signals"].append([now(), signal.Signals(signum).name])
        pid = engine_pid[0]
        if pid is not None:
            try:
                os.kill(pid, signum)
            except ProcessLookupError:
                pass

    # Set before the engine starts, so that it starts with the default actions of both signals
    # (a caught signal is reset by exec, an ignored one would stay ignored), whatever this
    # process inherited.
    signal.signal(signal.SIGINT, forward)
    signal.signal(signal.SIGTERM, forward)
    child = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=None, stderr=None)
    record["pid"] = child.pid
    engine_pid[0] = child.pid

    def pump():
        try:
            for line in sys.stdin.buffer:
                text = line.decode("latin-1")
                threads = thread_count(child.pid)
                with lock:
                    record["inputs"].append([now(), text, threads])
                    if text.split()[:1] == ["quit"] and record["quit_time"] is None:
                        record["quit_time"] = now()
                if text.split()[:1] and text.split()[0] in dropped:
                    continue
                child.stdin.write(line)
                child.stdin.flush()
        except (BrokenPipeError, OSError):
            pass
        finally:
            try:
                child.stdin.close()
            except OSError:
                pass

    threading.Thread(target=pump, daemon=True).start()
    while True:
        # Seen ended but not yet collected, so its number cannot yet belong to another process
        # when the handler stops using it.
        if os.waitid(os.P_PID, child.pid, os.WEXITED | os.WNOHANG | os.WNOWAIT) is not None:
            engine_pid[0] = None
            _, wait_status, usage = os.wait4(child.pid, 0)
            status = os.waitstatus_to_exitcode(wait_status)
            child.returncode = status
            break
        time.sleep(0.2)
        with lock:
            quit_time = record["quit_time"]
        if quit_time is not None and now() - quit_time > QUIT_GRACE and \
                not record["killed_after_quit"]:
            record["killed_after_quit"] = True
            os.kill(child.pid, signal.SIGKILL)
    with lock:
        record["status"] = status
        record["exit_time"] = now()
        # Processor time of all its threads: pondering shows as time spent on the opponent's.
        record["cpu_seconds"] = round(usage.ru_utime + usage.ru_stime, 1)
        with open(record_path + ".tmp", "w", encoding="utf-8") as out:
            json.dump(record, out, indent=1)
        os.replace(record_path + ".tmp", record_path)
    # Without the interpreter's shutdown, which would wait for the reader of standard input.
    sys.stdout.flush()
    os._exit(status if status >= 0 else 128 - status)


if __name__ == "__main__":
    main()
