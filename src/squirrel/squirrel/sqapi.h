#ifndef SQUIRREL_SQAPI_H
#define SQUIRREL_SQAPI_H

// Helpers of the embedding interface that the engine's core uses.

#include "sqobject.h"

// Compiles a type-mask text (letters of accepted types, "|" between
// alternatives, "." for any value, blanks ignored) into one type-bit set per
// parameter; false for an invalid text.
bool CompileTypemask(SQIntVec &res, const SQChar *typemask);

// Sets a native closure's parameter check: the count (SQ_MATCHTYPEMASKSTRING:
// as many as the mask has entries) and the types the mask allows (none: any);
// false for an invalid mask.
bool SetNativeParamsCheck(SQNativeClosure *nc, SQInteger nparamscheck, const SQChar *typemask);

#endif
