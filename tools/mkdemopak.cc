// Writes the demo pakset: the pak files with their drawn graphics, the
// pakset's configuration files and its English texts.
//
//     mkdemopak <folder>
//
// With --theme it writes the program's default GUI theme instead: its
// theme file and skin pak.
//
//     mkdemopak --theme <folder>

#include <cstdio>
#include <string>

#include "demopak/demopak.h"
#include "demopak/theme.h"

int main(int argc, char **argv)
{
	const bool theme = argc == 3 && std::string(argv[1]) == "--theme";
	if(argc != 2 && !theme) {
		fprintf(stderr, "usage: mkdemopak <folder>\n       mkdemopak --theme <folder>\n");
		return 2;
	}
	std::string error;
	if(!(theme ? write_demo_theme(argv[2], error) : write_demo_pakset(argv[1], error))) {
		fprintf(stderr, "mkdemopak: %s\n", error.c_str());
		return 1;
	}
	return 0;
}
