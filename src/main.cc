// The program's entry point, handed to the system layer.

#include "kelsys.h"

int main(int argc, char **argv)
{
	return sysmain(argc, argv);
}
