#include "script_host.h"

script_host_t *script_host_t::installed = nullptr;
script_host_t script_host_t::none;
