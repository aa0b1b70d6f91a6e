/*
 * Escapes the special characters of regular expressions, so "a.b" becomes "a\.b".
 */
#include "support/fatal_pattern.h"

#include <cstring>

std::string regex_literal(const std::string &text)
{
	std::string out;
	for(char c : text) {
		// strchr would also find the string's terminator for a zero character.
		if(c != 0 && strchr("\\^$.|?*+()[]{}", c)) {
			out += '\\';
		}
		out += c;
	}
	return out;
}


std::string fatal_pattern(const std::string &who, const std::string &message)
{
	return regex_literal("FATAL ERROR: " + who + " - " + message) + "\n";
}
