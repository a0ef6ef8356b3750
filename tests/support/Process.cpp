// Starting the program with fork and exec, its pipes, and the bounded waits on its output and
// its end.
#include "tests/support/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace {
// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Never negative, because poll takes a negative time-out as waiting without end. A deadline
// already passed gives 0, which still lets poll report what is ready now.
int millisecondsUntil(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Runs in the child between fork and exec, so it calls only async-signal-safe functions. The
// signals a test relies on get their default actions whatever the test runner inherited.
[[noreturn]] void execInChild(const char* program, const char* directory, int in, int out,
                              int err) {
    // dup2 leaves close-on-exec off on the new descriptors, so 0, 1 and 2 survive the exec while
    // the originals close by themselves. The directory changes before the exec, so a relative
    // program path would be looked up from the work directory.
    if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || chdir(directory) != 0) {
        _exit(127);
    }
    // Ignored signals and the signal mask both pass through exec, and the parent ignores SIGPIPE,
    // so each has to be reset here.
    for (int s : {SIGINT, SIGPIPE, SIGTERM, SIGQUIT}) ::signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    char* const argv[] = {const_cast<char*>(program), nullptr};
    execv(program, argv);
    // Reached only when execv fails; the test then sees exit code 127. _exit keeps the child from
    // running the parent's exit handlers or flushing its copied buffers.
    _exit(127);
}
}  // namespace

Process::Process(const std::string& program, const Prepare& prepare) {
    // A write to a program that has ended must fail, not end the test.
    ::signal(SIGPIPE, SIG_IGN);
    // mkdtemp writes the final name over the X's in place, so the string must be modifiable.
    std::string pattern = (fs::temp_directory_path() / "tavrin-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root = pattern;
    work = root / "work";
    fs::create_directory(work);
    // Runs before the fork, so the files it puts in the work directory are there when the program
    // starts.
    if (prepare) prepare(work);

    int toChild[2];
    int fromChild[2];
    // Kept beside the work directory, not in it, so the program does not find it among its own
    // files.
    const std::string errorFile = (root / "stderr.txt").string();
    const int err = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (err < 0 || pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) {
        throw std::runtime_error("cannot create the pipes");
    }
    // Built before the fork because the child must not allocate memory.
    const std::string directory = work.string();
    pid = fork();
    if (pid == 0) execInChild(program.c_str(), directory.c_str(), toChild[0], fromChild[1], err);
    // The parent drops the child's ends. If it kept the write end of the output pipe, reading
    // would never reach the end after the program exits.
    close(toChild[0]);
    close(fromChild[1]);
    close(err);
    input = toChild[1];
    output = fromChild[0];
    if (pid < 0) throw std::runtime_error("fork failed");
    // Affects only the parent's end; the program's standard input still blocks as usual.
    fcntl(input, F_SETFL, fcntl(input, F_GETFL) | O_NONBLOCK);
}

Process::~Process() {
    closeInput();
    // Once status is set the child has been reaped and its pid may belong to another process, so
    // it must not be killed.
    if (pid > 0 && !status) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    closeOutput();
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(root, ignored);
}

bool Process::writeLine(std::string_view line) { return write(std::string(line) + "\n"); }

// Our end of the pipe does not block, so a program that stops reading fails the write at the
// time-out instead of holding the test for ever.
bool Process::write(std::string_view text) {
    // One deadline for the whole text, however many pieces the pipe takes it in.
    const auto deadline = std::chrono::steady_clock::now() + WRITE_TIMEOUT;
    while (!text.empty()) {
        const ssize_t n = ::write(input, text.data(), text.size());
        if (n > 0) {
            text.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // With SIGPIPE ignored, a program that has closed its input shows up here as EPIPE.
        if (n == 0 || errno != EAGAIN) return false;
        pollfd room{input, POLLOUT, 0};
        const int polled = poll(&room, 1, millisecondsUntil(deadline));
        if (polled == 0) return false;
        if (polled < 0 && errno != EINTR) return false;
    }
    return true;
}

void Process::closeInput() {
    if (input >= 0) close(input);
    // The -1 makes a second call harmless, as when the destructor follows a test that already
    // closed the input.
    input = -1;
}

void Process::closeOutput() {
    if (output >= 0) close(output);
    output = -1;
    outputEnded = true;
}

// True means look again, not that bytes arrived: an interrupted call also returns true. False
// means time-out, error or end, and only the end sets outputEnded.
bool Process::fill(std::chrono::steady_clock::time_point deadline) {
    if (outputEnded) return false;
    pollfd ready{output, POLLIN, 0};
    const int polled = poll(&ready, 1, millisecondsUntil(deadline));
    if (polled < 0 && errno == EINTR) return true;
    if (polled <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(output, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) return true;
    if (n <= 0) {
        outputEnded = true;
        return false;
    }
    pending.append(buffer, static_cast<std::size_t>(n));
    return true;
}

// One read may bring several lines, and the surplus waits in pending for later calls. If the
// program writes "a\nb" and ends, the first call gives "a", the next gives nothing, and "b" stays
// for readToEnd.
std::optional<std::string> Process::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const std::size_t end = pending.find('\n');
        if (end != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            return line;
        }
        if (!fill(deadline)) return std::nullopt;
    }
}

std::optional<std::string> Process::readToEnd(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (fill(deadline)) {
    }
    // On a time-out the bytes read so far stay in pending, so a later call can still return them.
    if (!outputEnded) return std::nullopt;
    std::string rest;
    rest.swap(pending);
    return rest;
}

// A child can be reaped only once, so its result is kept in status and later calls answer from
// there. Even a zero time-out checks once.
std::optional<int> Process::waitForExit(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!status) {
        int raw = 0;
        const pid_t ended = waitpid(pid, &raw, WNOHANG);
        if (ended == pid) {
            // A death by signal is reported as 128 plus its number, so SIGKILL (9) gives 137.
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        } else if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return status;
}

void Process::signal(int signalNumber) {
    if (pid > 0 && !status) kill(pid, signalNumber);
}

std::string Process::readFile(const std::string& name) const { return fileText(work / name); }

// May be called while the program runs; it then returns what has been written so far.
std::string Process::errorText() const { return fileText(root / "stderr.txt"); }
