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
    // Redirects all output; nullptr restores standard output.
    static void setStream(std::ostream* stream);
};
