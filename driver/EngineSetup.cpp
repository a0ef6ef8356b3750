// Setting up a position from a board string, and writing the game record as a PGN file.
#include "driver/Engine.h"
