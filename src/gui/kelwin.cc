#include "kelwin.h"

#include "../tpl/vector_tpl.h"

namespace {

// Index 0 is the bottom window.
vector_tpl<kelwin_t> wins(64);

} // namespace


scr_coord win_get_pos(const gui_frame_t *gui)
{
	for(uint32 i = wins.get_count(); i-- > 0;) {
		if(wins[i].gui == gui) {
			return wins[i].pos;
		}
	}
	return scr_coord(-1, -1);
}
