// The lockstep check values of a sync step, their wire and text forms.

#include "checklist.h"

#include <stdio.h>
#include <string.h>

#include "memory_rw.h"


void checklist_t::rdwr(memory_rw_t *buffer)
{
	buffer->rdwr_long(rand);
	buffer->rdwr_short(halt);
	buffer->rdwr_short(line);
	buffer->rdwr_short(cnvy);
}


char *checklist_t::print(char *buffer, const char *label, size_t size) const
{
	if(size == 0) {
		return buffer;
	}
	const size_t used = strnlen(buffer, size - 1);
	buffer[used] = 0;
	snprintf(buffer + used, size - used, "%s=[rand=%u halt=%u line=%u cnvy=%u] ",
		label ? label : "", (unsigned)rand, (unsigned)halt, (unsigned)line, (unsigned)cnvy);
	return buffer;
}
