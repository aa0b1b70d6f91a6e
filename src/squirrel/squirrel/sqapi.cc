#include "sqapi.h"

namespace {

// Type bits accepted by one mask letter; 0 for a character that is none.
SQInteger typemask_bits(SQChar c)
{
	switch(c) {
		case 'o': return _RT_NULL;
		case 'i': return _RT_INTEGER;
		case 'f': return _RT_FLOAT;
		case 'n': return _RT_FLOAT | _RT_INTEGER;
		case 'b': return _RT_BOOL;
		case 's': return _RT_STRING;
		case 't': return _RT_TABLE;
		case 'a': return _RT_ARRAY;
		case 'u': return _RT_USERDATA;
		case 'c': return _RT_CLOSURE | _RT_NATIVECLOSURE;
		case 'g': return _RT_GENERATOR;
		case 'p': return _RT_USERPOINTER;
		case 'v': return _RT_THREAD;
		case 'y': return _RT_CLASS;
		case 'x': return _RT_INSTANCE;
		case 'r': return _RT_WEAKREF;
		default: return 0;
	}
}

} // namespace

bool CompileTypemask(SQIntVec &res, const SQChar *typemask)
{
	SQInteger i = 0;
	SQInteger mask = 0;
	while(typemask[i] != 0) {
		SQChar c = typemask[i];
		if(c == ' ') {
			i++;
			continue;
		}
		if(c == '.') {
			mask = -1;
			res.push_back(mask);
			i++;
			mask = 0;
			continue;
		}
		SQInteger bits = typemask_bits(c);
		if(bits == 0) {
			return false;
		}
		mask |= bits;
		i++;
		if(typemask[i] == '|') {
			i++;
			if(typemask[i] == 0) {
				return false;
			}
			continue;
		}
		res.push_back(mask);
		mask = 0;
	}
	return true;
}
