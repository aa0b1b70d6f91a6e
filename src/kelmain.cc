#include "kelmain.h"

#include <cstdio>

int kelv_main(int /*argc*/, char ** /*argv*/)
{
	puts("Kelvadore");
	return 0;
}
