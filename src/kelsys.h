#ifndef KELSYS_H
#define KELSYS_H

// The system layer: every call the program makes to the operating system for
// files, directories, the locale and the internal clipboard passes here. The
// window, input and time functions are in kelsys_s2.

#include <cstdio>
#include <sys/stat.h>
#include <zlib.h>

#include "keltypes.h"

// Shows a fatal text by the platform's means: the standard error stream.
void dr_fatal_notify(const char *text);

FILE *dr_fopen(const char *path, const char *mode);

#endif
