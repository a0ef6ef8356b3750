// The entry class of the program: it creates the one Engine over standard input and output in
// the process's own environment (the working directory for its files, interrupts ignored in
// protocol mode, the termination signal ending it as "quit" does) and runs its command loop.
#pragma once

class Tavrin final {
public:
    // The program's arguments are not read; the result is the process's exit status.
    static int main();
};
