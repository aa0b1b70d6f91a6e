#ifndef NETWORK_CHECKLIST_H
#define NETWORK_CHECKLIST_H

// The lockstep check values of one sync step. Machines that ran the same
// commands hold equal checklists; a difference means they parted.

#include "../keltypes.h"

class memory_rw_t;

// The lockstep check values of one sync step: every instance of a network
// game records them after each frame, and instances that ran the same
// commands hold equal ones.
struct checklist_t
{
	uint32 rand = 0;   // state of the synchronised random generator
	uint16 halt = 0;   // next free stop handle number
	uint16 line = 0;   // next free line handle number
	uint16 cnvy = 0;   // next free convoy handle number

	checklist_t() = default;
	checklist_t(uint32 rand, uint16 halt, uint16 line, uint16 cnvy) : rand(rand), halt(halt), line(line), cnvy(cnvy) {}

	bool operator==(const checklist_t &o) const
	{
		return rand == o.rand && halt == o.halt && line == o.line && cnvy == o.cnvy;
	}
	bool operator!=(const checklist_t &o) const { return !(*this == o); }

	// Wire form, 10 bytes: rand (32 bits), halt, line, cnvy (16 bits each).
	void rdwr(memory_rw_t *buffer);

	// Appends "label=[rand=.. halt=.. line=.. cnvy=..] " to the text in
	// buffer, which holds `size` bytes in all; the text is cut to fit.
	// Returns buffer.
	char *print(char *buffer, const char *label, size_t size) const;

	// The text form alone: at most 80 bytes with a label of up to 16.
	enum { PRINT_SIZE = 96 };
};

#endif
