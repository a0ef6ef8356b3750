// The engine's thinking turn: time allotment, book probe, deepening, the end of the turn.
#include "driver/Engine.h"

void Engine::play() {}
