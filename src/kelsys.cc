#include "kelsys.h"

void dr_fatal_notify(const char *text)
{
	fputs(text, stderr);
	fflush(stderr);
}

FILE *dr_fopen(const char *path, const char *mode)
{
	return fopen(path, mode);
}
