// The one way to standard output: each record (one or more whole lines) is written under one
// lock and flushed, so lines of the driver and of search threads never mix. The stream can be
// redirected for in-process tests.
#pragma once

#include <iosfwd>
#include <string_view>

class Output final {
public:
    // Writes `text` as it is (the caller supplies the line ends) and flushes.
    static void write(std::string_view text);
    // Redirects all output, open again after a close; nullptr restores standard output.
    static void setStream(std::ostream* stream);
    // Ends the output of the session: later writes print nothing. It takes no lock, so that a
    // writer stalled on a full pipe cannot hold it up.
    static void close();
};
