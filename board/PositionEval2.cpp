#include "board/Position.h"
