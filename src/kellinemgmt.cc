// A company's line list and its savegame record.

#include "kellinemgmt.h"

#include <cstring>

#include "dataobj/loadsave.h"
#include "utils/log.h"

void kellinemgmt_t::rdwr(loadsave_t *file, player_t *)
{
	file->start_tag("kellinemgmt_t");
	if(file->get_version() < 101000) {
		if(file->is_saving()) {
			file->wr_obj_id("Linemanagement");
		}
		else {
			char id[80];
			file->rd_obj_id(id, 79);
			if(strcmp(id, "Linemanagement") != 0) {
				dbg->fatal("kellinemgmt_t::rdwr", "Broken Savegame");
			}
		}
	}
	uint32 count = 0;
	file->rdwr_long(count);
	if(file->is_loading()) {
		dbg->message("kellinemgmt_t::rdwr()", "number of lines=%i", (int)count);
		if(count > 0) {
			dbg->fatal("kellinemgmt_t::rdwr()", "This game holds %u lines, which this version cannot read", (unsigned)count);
		}
	}
	file->end_tag("kellinemgmt_t");
}
