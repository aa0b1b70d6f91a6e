#ifndef TESTS_SUPPORT_SYSTEM_EVENT_H
#define TESTS_SUPPORT_SYSTEM_EVENT_H

// The event the event layer makes of one system event, as tests feed it.

#include "kelevent.h"
#include "kelsys_s2.h"

// Puts the system event in place, lets the event layer translate it, then
// clears its type and code so that the next poll sees no event.
inline event_t event_from_system(uint64 type, uint64 code, sint32 mb = 0, sint32 x = 0, sint32 y = 0)
{
	sys_event.type = type;
	sys_event.code = code;
	sys_event.mb = mb;
	sys_event.mx = x;
	sys_event.my = y;
	event_t ev;
	fill_event(&ev);
	sys_event.type = SYS_EVENT_NONE;
	sys_event.code = 0;
	return ev;
}

#endif
