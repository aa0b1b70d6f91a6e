#ifndef SCRIPT_API_CLASS_H
#define SCRIPT_API_CLASS_H

// Creating and reopening script classes for registration. Each operation
// returns 0 on success and a negative value on failure; none stops the
// registration: the error is raised in the VM and the following
// registrations land in a class of their own.

#include "../squirrel/squirrel/squirrel.h"

namespace script_api {

// A new class in the root table, derived from the root table's `base` when
// given; the class stays on top. A missing base is raised and logged, and
// the class is made without it (still 0).
SQInteger create_class(HSQUIRRELVM vm, const char *name, const char *base = nullptr);

// Pushes the root table's existing class `name` (made by the base scripts).
// `bases` only documents its script base classes. A missing class is
// raised and a throw-away class pushed instead (-1), so that the
// registrations and end_class that follow stay balanced.
SQInteger begin_class(HSQUIRRELVM vm, const char *name, const char *bases = nullptr);

// Pushes the root table's class `name`; -1 and nothing pushed when missing.
SQInteger push_class(HSQUIRRELVM vm, const char *name);

// Pops the class opened by create_class or begin_class.
void end_class(HSQUIRRELVM vm);

} // namespace script_api

#endif
