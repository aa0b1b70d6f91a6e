// The installed receiver of network command results for waiting script
// calls; null while no script host is built in.

#include "script_results.h"

script_results_t *script_results_t::installed = nullptr;
