# Engine processes spoken to in the xboard protocol: a reader thread per engine puts every
# output line (and the end of its output) on the game's one queue, and every line both ways is
# kept with its time in the game's transcript. Also the opponents' quirks.
import os
import shutil
import signal
import subprocess
import threading
import time

SEARCH_PATH = os.environ.get("PATH", "") + ":/usr/games:/usr/local/games"

# Debian's engines. `setboard`: whether it sets up a position from set-up text (Fairy-Max
# offers only the edit mode, so it plays from the start position and moves only).
OPPONENTS = {
    "fairymax": {"program": "fairymax", "setboard": False},
    "hoichess": {"program": "hoichess", "setboard": True},
    "phalanx": {"program": "phalanx", "setboard": True},
    "sjeng": {"program": "sjeng", "setboard": True},
}


def find(program):
    return shutil.which(program, path=SEARCH_PATH)


class Transcript:
    """Every line in and out of both engines, with seconds since the game began."""

    def __init__(self, path):
        self.began = time.monotonic()
        self.lock = threading.Lock()
        self.out = open(path, "w", encoding="utf-8", errors="replace")

    def now(self):
        return time.monotonic() - self.began

    def note(self, who, arrow, text):
        with self.lock:
            self.out.write(f"{self.now():9.3f} {who:8} {arrow} {text}\n")

    def close(self):
        with self.lock:
            self.out.close()


class Engine:
    """One engine process; its output lines go to `events` as (name, time, line), and None
    for the line when its output ends."""

    def __init__(self, name, command, folder, events, transcript):
        self.name = name
        self.events = events
        self.transcript = transcript
        self.quit_sent = False
        os.makedirs(folder, exist_ok=True)
        environment = dict(os.environ, HOME=folder)
        self.process = subprocess.Popen(command, cwd=folder, env=environment,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, start_new_session=True)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for raw in self.process.stdout:
            line = raw.decode("latin-1").rstrip("\r\n")
            self.transcript.note(self.name, ">", line)
            self.events.put((self.name, time.monotonic(), line))
        self.events.put((self.name, time.monotonic(), None))

    def send(self, *lines):
        try:
            for line in lines:
                self.transcript.note(self.name, "<", line)
                self.process.stdin.write((line + "\n").encode())
            self.process.stdin.flush()
        except (BrokenPipeError, OSError):
            pass  # the reader sees the end and the game judges it

    def interrupt(self):
        self.transcript.note(self.name, "!", "SIGINT")
        try:
            self.process.send_signal(signal.SIGINT)
        except ProcessLookupError:
            pass

    def quit(self, bound):
        """Sends quit and waits at most `bound` seconds; returns the exit status, or None
        when the engine had to be killed."""
        self.quit_sent = True
        self.send("quit")
        try:
            self.process.stdin.close()
        except OSError:
            pass
        try:
            return self.process.wait(timeout=bound)
        except subprocess.TimeoutExpired:
            self.kill()
            return None

    def kill(self):
        if self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        self.process.wait()
        self.reader.join(timeout=5)
        for pipe in (self.process.stdin, self.process.stdout):
            try:
                pipe.close()
            except OSError:
                pass
