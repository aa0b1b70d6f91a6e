#ifndef DATAOBJ_TRANSLATOR_H
#define DATAOBJ_TRANSLATOR_H

// The languages of the program and the current one.
//
// Only the lookups of language numbers exist so far; the loading of the
// language files fills the table later.
class translator
{
public:
	translator() = delete;

	// The number of the first loaded language whose iso base begins with the
	// same two letters as `code`, or -1.
	static int get_language(const char *code);

	// The number of the current language; -1 before any is loaded.
	static int get_language();
};

#endif
