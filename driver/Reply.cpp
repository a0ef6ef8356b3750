// The turn's answer, judged by the board's own legality test.
#include "driver/Reply.h"

#include <array>

#include "board/Legal.h"

namespace reply {

std::int16_t choose(const Position& p, std::initializer_list<int> candidates,
                    const std::function<int()>& search) {
    const auto isLegal = [&p](int move) {
        return legal::isLegal(p, static_cast<std::int16_t>(move));
    };
    for (const int move : candidates) {
        if (isLegal(move)) return static_cast<std::int16_t>(move);
    }
    std::array<std::int16_t, Position::MAX_GENERATED> moves;
    // The list is generated before `search` is run, so a side that is mated or stalemated starts
    // no search, and moves[0] is known to hold a move by the time the last line may fall back on
    // it.
    if (legal::legalMoves(p, moves.data()) == 0) {
        return p.attackedWhiteKing() ? movecode::CHECKMATE : movecode::STALEMATE;
    }
    const int searched = search();
    return isLegal(searched) ? static_cast<std::int16_t>(searched) : moves[0];
}

}  // namespace reply
