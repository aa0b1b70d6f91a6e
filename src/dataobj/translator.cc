#include "translator.h"

namespace {

// No language is loaded yet: the table is empty and none is current.
int current_lang = -1;

}

int translator::get_language(const char *)
{
	return -1;
}

int translator::get_language()
{
	return current_lang;
}
