// The program's entry point, handed to the system layer.

#include "kelmain.h"
#include "kelsys.h"

int main(int argc, char **argv)
{
	return sysmain(argc, argv, kelv_main);
}
