// The entry class of the program: it creates the one Engine over standard input and output,
// with its log in the working directory, and runs its command loop.
#pragma once

class Tavrin final {
public:
    // The program's arguments are not read; the result is the process's exit status.
    static int main();
};
