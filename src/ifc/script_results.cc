#include "script_results.h"

script_results_t *script_results_t::installed = nullptr;
