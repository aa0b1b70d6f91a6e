#include "environment.h"

uint8 env_t::verbose_debug = 0;
uint8 env_t::pak_height_conversion_factor = 1;
