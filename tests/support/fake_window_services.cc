// The recording stand-in of the window layer.

#include "support/fake_window_services.h"


fake_window_services_t::fake_window_services_t() :
	previous(&window_services())
{
	set_window_services(this);
}


fake_window_services_t::~fake_window_services_t()
{
	set_window_services(previous);
}
