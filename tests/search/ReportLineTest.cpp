// The report line: both formats as golden text, the principal variation named in real
// orientation for either side, its closing markers, and when a finished run writes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <vector>

#include "search/Output.h"
#include "search/Search.h"
#include "tests/search/SearchTestAccess.h"

namespace {

using A = SearchTestAccess;
using movecode::of;

constexpr std::int16_t E2E4 = of(sq::E2, sq::E4);

// Feeds one direct call of the report line, so value and usedTime are handed in as they stand and
// no search has to produce them.
struct LineCase {
    const char* name;
    bool xboard;
    // Decides which real side moves first in the row: the codes E2E4, E2E4 read "e2e4 e7e5" when
    // true and "e7e5 e2e4" when false.
    bool computerWhite;
    int value;
    // In milliseconds. The console prints it whole, while the protocol drops the last digit
    // without rounding: 1239 becomes 123.
    std::int64_t usedTime;
    std::vector<std::int16_t> line;  // pv[0], ended by 0 unless full
    const char* expected;
};

// e2e4, then Black's e7e5 as made on the turned-over board (e2e4 again), g1f3, b8c6 (b1c3).
const std::vector<std::int16_t> OPENING = {E2E4, E2E4, of(sq::G1, sq::F3), of(sq::B1, sq::C3), 0};

class ReportLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReportLine, IsWrittenAsGolden) {
    const LineCase& c = GetParam();
    Position p;
    // The search is never started. The node count and the row are planted below, so the golden
    // text depends on neither a real run nor the clock.
    auto s = Search::create(p, -30000, 30000, 4, "1", 0, c.xboard, true, c.computerWhite);
    A::nodes(*s) = 5120;
    // Overwrites only the front of the row. The rest keeps the zeros of a new search, which is why
    // the cases that close with a marker need no 0 of their own.
    std::copy(c.line.begin(), c.line.end(), A::pv(*s, 0).begin());
    EXPECT_EQ(A::reportLine(*s, c.value, c.usedTime), std::string(c.expected) + "\n");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportLine,
    ::testing::ValuesIn(std::vector<LineCase>{
        {"Console", false, true, 15, 230, OPENING,
         "Thread: 1 (-30000, 30000), depth: 4, eval: 15, time: 230ms, nodes: 5120, "
         "pv: e2e4 e7e5 g1f3 b8c6"},
        {"Protocol", true, true, 15, 230, OPENING,
         "4 15 23 5120 T:1 (-30000, 30000) e2e4 e7e5 g1f3 b8c6"},
        {"ProtocolTruncatesCentiseconds", true, true, -150, 1239, {0},
         "4 -150 123 5120 T:1 (-30000, 30000)"},
        {"ConsoleKeepsMilliseconds", false, true, -150, 1239, {0},
         "Thread: 1 (-30000, 30000), depth: 4, eval: -150, time: 1239ms, nodes: 5120, pv:"},
        {"EnginePlaysBlack", true, false, 0, 0, {E2E4, E2E4, 0},
         "4 0 0 5120 T:1 (-30000, 30000) e7e5 e2e4"},
        {"Checkmate", false, true, 20098, 0, {of(sq::D1, sq::D8), Search::CHECKMATE},
         "Thread: 1 (-30000, 30000), depth: 4, eval: 20098, time: 0ms, nodes: 5120, "
         "pv: d1d8 checkmate"},
        {"MatedAtTheRoot", false, true, -20100, 0, {Search::CHECKMATE},
         "Thread: 1 (-30000, 30000), depth: 4, eval: -20100, time: 0ms, nodes: 5120, "
         "pv: checkmate"},
        {"Stalemate", true, true, 0, 0, {of(sq::E7, sq::F8), Search::STALEMATE},
         "4 0 0 5120 T:1 (-30000, 30000) e7f8 stalemate"},
        {"TableCut", true, true, 8, 0, {E2E4, E2E4, Search::TT_MOVE},
         "4 8 0 5120 T:1 (-30000, 30000) e2e4 e7e5 TT"},
        {"NullMove", true, false, 8, 0, {E2E4, Search::NULL_MOVE},
         "4 8 0 5120 T:1 (-30000, 30000) e7e5 NM"},
        {"Repetition", true, true, 0, 0, {of(sq::G1, sq::F3), Search::REP},
         "4 0 0 5120 T:1 (-30000, 30000) g1f3 REP"},
    }),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(ReportLineEdges, RowWithoutEndPrintsAllItsMoves) {
    Position p;
    auto s = Search::create(p, -30000, 30000, 4, "1", 0, true, true, true);
    // Leaves no 0 anywhere in the row, so only the length of the row can end the printing.
    A::pv(*s, 0).fill(E2E4);
    std::string line = A::reportLine(*s, 0, 0);
    // Six blanks before the moves ("4 0 0 0 T:1 (-30000, 30000)"), one before each move.
    EXPECT_EQ(std::count(line.begin(), line.end(), ' '), 6 + Search::MAX_NUMBER_OF_MOVES);
    // The tail is 11 characters long with its newline. The same code reads e2e4 at even places and
    // e7e5 at odd ones, and the last place of the full row is odd.
    EXPECT_EQ(line.substr(line.size() - 11), " e2e4 e7e5\n");
}

TEST(ReportLineEdges, NodeCountBeyondThirtyTwoBitsStaysWhole) {
    Position p;
    auto s = Search::create(p, -30000, 30000, 9, "1", 0, true, true, true);
    // Above 2^32 = 4294967296; cut to 32 bits it would print as 705032704.
    A::nodes(*s) = 5'000'000'000;
    EXPECT_EQ(A::reportLine(*s, 3, 0), "9 3 0 5000000000 T:1 (-30000, 30000)\n");
}

// Which runs write a line, through the one output lock.
class ReportLineConcurrent : public ::testing::Test {
protected:
    // The table is static, so entries left by an earlier test could otherwise shape this run.
    void SetUp() override {
        Search::clearTT();
        Output::setStream(&out);
    }
    // Output must let go of the stream before the fixture, which owns it, is destroyed.
    void TearDown() override { Output::setStream(nullptr); }

    // The search gets the board with the side to move as White, and whiteToMove only tells it how
    // to name the moves. Both mates in one below therefore score 20098.
    std::string runOn(const std::string& board, bool xboard, bool post) {
        SetupText setup = boards::parse(board);
        Position p = boards::toMove(board);
        auto s = Search::create(p, -30000, 30000, 2, "7", Search::now(), xboard, post,
                                setup.whiteToMove);
        s->start();
        // The stream is read without a lock further down, which is only sound once the search
        // thread has ended.
        s->join();
        EXPECT_TRUE(s->getLastRunFinished());
        EXPECT_EQ(s->getBestValue(), 20098);
        std::string line = out.str();
        // Emptied so that a second run in the same test returns its own line alone.
        out.str("");
        return line;
    }
    std::ostringstream out;
};

TEST_F(ReportLineConcurrent, ProtocolWithoutPostWritesNothing) {
    EXPECT_EQ(runOn("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", true, false), "");
    EXPECT_NE(runOn("6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", false, false), "");
}

TEST_F(ReportLineConcurrent, BlackMateIsNamedOnTheRealBoard) {
    // The search itself plays d1d8 on the turned-over board; the line must turn it back to d8d1.
    // Time and node count are left out of the checks because they are not fixed.
    std::string line = runOn("3r2k1/5ppp/8/8/8/8/5PPP/6K1 b - - 0 1", true, true);
    EXPECT_EQ(line.rfind("2 20098 ", 0), 0u) << line;
    EXPECT_NE(line.find(" T:7 (-30000, 30000) d8d1 checkmate\n"), std::string::npos) << line;
}

}  // namespace
