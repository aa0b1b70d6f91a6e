#include "kelsys_s2.h"

system_color_t get_system_color(uint8 r, uint8 g, uint8 b)
{
	return (system_color_t)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
