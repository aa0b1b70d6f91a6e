// The installed script host, and the one that stands in while none is
// installed.

#include "script_host.h"

script_host_t *script_host_t::installed = nullptr;
script_host_t script_host_t::none;
