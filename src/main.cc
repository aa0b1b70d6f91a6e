#include "kelmain.h"

int main(int argc, char **argv)
{
	return kelv_main(argc, argv);
}
