#include "environment.h"

uint8 env_t::verbose_debug = 0;
