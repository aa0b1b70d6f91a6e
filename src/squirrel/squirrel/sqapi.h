#ifndef SQUIRREL_SQAPI_H
#define SQUIRREL_SQAPI_H

// Helpers of the embedding interface that the engine's core uses.

#include "sqobject.h"

// Compiles a type-mask text (letters of accepted types, "|" between
// alternatives, "." for any value, blanks ignored) into one type-bit set per
// parameter; false for an invalid text.
bool CompileTypemask(SQIntVec &res, const SQChar *typemask);

#endif
