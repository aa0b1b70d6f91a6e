#include "kelsys.h"

int main(int argc, char **argv)
{
	return sysmain(argc, argv);
}
