// Writes the demo pakset: the pak files with their drawn graphics, the
// pakset's configuration files and its English texts.
//
//     mkdemopak <folder>

#include <cstdio>
#include <string>

#include "demopak/demopak.h"

int main(int argc, char **argv)
{
	if(argc != 2) {
		fprintf(stderr, "usage: mkdemopak <folder>\n");
		return 2;
	}
	std::string error;
	if(!write_demo_pakset(argv[1], error)) {
		fprintf(stderr, "mkdemopak: %s\n", error.c_str());
		return 1;
	}
	return 0;
}
