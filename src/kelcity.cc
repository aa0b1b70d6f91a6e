#include "kelcity.h"

sint32 stadt_t::cluster_factor = 10;
