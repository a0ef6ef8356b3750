// The search modes of the thinking turn: how each depth is probed with one or two searches.
#include "driver/Engine.h"
