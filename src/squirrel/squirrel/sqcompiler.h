#ifndef SQUIRREL_SQCOMPILER_H
#define SQUIRREL_SQCOMPILER_H

// The one-pass compiler of the script language. It turns a source text into
// the prototype of the text's main function (which takes `this` and `vargv`);
// the caller makes a closure of it.
//
// On failure nothing of the compilation survives except the constants that
// `const` and `enum` statements have already written into the shared state's
// constant table. The message becomes the VM's last error; with `raiseerror`
// set, the shared state's compiler error handler is called first with the
// message, the source name ("unknown" without one), and the line and column
// of the lexer when it stopped.

#include "sqlexer.h"

// Deepest nesting of expressions, statements and functions a source may have;
// deeper sources are a compile error rather than a native stack overflow.
#define SQ_MAX_COMPILER_NESTING 1000

bool Compile(SQVM *vm, SQLEXREADFUNC rg, SQUserPointer up, const SQChar *sourcename, SQObjectPtr &out,
             bool raiseerror, bool lineinfo);

// The same over a text in memory; it may contain zero bytes only at its end
// (a zero byte ends the text, as for a reader).
bool CompileBuffer(SQVM *vm, const SQChar *text, SQInteger size, const SQChar *sourcename, SQObjectPtr &out,
                   bool raiseerror, bool lineinfo);

#endif
