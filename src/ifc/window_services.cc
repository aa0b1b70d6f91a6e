// The one installed instance of the window services and the default that
// stands in for it while no window layer is installed.

#include "window_services.h"

namespace {

window_services_t no_windows;
window_services_t *installed = &no_windows;

} // namespace


window_services_t &window_services()
{
	return *installed;
}


void set_window_services(window_services_t *services)
{
	installed = services ? services : &no_windows;
}
