// A child process for end-to-end tests: the program runs in a fresh temporary working directory
// with pipes on its standard input and output and its standard error in a file beside that
// directory. Every wait has a time-out, so a test never hangs on the program.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class Process final {
public:
    using Prepare = std::function<void(const std::filesystem::path& workingDirectory)>;

    // Starts `program` without arguments; `prepare` may lay files into the working directory
    // first.
    explicit Process(const std::string& program, const Prepare& prepare = {});
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Writes `line` and a line feed; false when the program no longer reads its input, or has
    // not taken all of it within WRITE_TIMEOUT.
    static constexpr std::chrono::seconds WRITE_TIMEOUT{20};
    bool writeLine(std::string_view line);
    bool write(std::string_view text);
    void closeInput();
    // Stops reading the program's standard output, as a front end that went away would.
    void closeOutput();

    // The next line of standard output without its line feed; none at the time-out or at the
    // end of the output.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // Everything still to come on standard output until it ends; none at the time-out.
    std::optional<std::string> readToEnd(std::chrono::milliseconds timeout);

    // The exit status, or 128 + the signal number when a signal ended the program; none when it
    // is still running at the time-out.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);
    void signal(int signalNumber);

    const std::filesystem::path& workingDirectory() const { return work; }
    std::string readFile(const std::string& name) const;
    std::string errorText() const;

private:
    // Reads what is available within the time-out into `pending`; false at time-out or end.
    bool fill(std::chrono::steady_clock::time_point deadline);

    std::filesystem::path root;
    std::filesystem::path work;
    pid_t pid = -1;
    int input = -1;
    int output = -1;
    bool outputEnded = false;
    std::string pending;
    std::optional<int> status;
};
