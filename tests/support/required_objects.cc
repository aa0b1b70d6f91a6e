/*
 * Gathers the separate fixture loaders behind one call and passes the full reset on to the shared
 * registry code. Neither function returns a result.
 */
#include "support/required_objects.h"

#include "bauer/brueckenbauer.h"
#include "bauer/fabrikbauer.h"
#include "bauer/goods_manager.h"
#include "bauer/hausbauer.h"
#include "bauer/tunnelbauer.h"
#include "bauer/vehikelbauer.h"
#include "bauer/wegbauer.h"
#include "dataobj/crossing_logic.h"
#include "descriptor/ground_desc.h"
#include "descriptor/reader/desc_registries.h"
#include "kelskin.h"
#include "obj/roadsign.h"
#include "obj/wayobj.h"
#include "support/goods_fixture.h"
#include "support/grounds_fixture.h"
#include "support/nature_fixture.h"
#include "support/pak_loading.h"
#include "support/skins_fixture.h"
#include "support/way_paks.h"

void load_required_objects()
{
	load_required_skins();
	load_required_goods();
	load_required_grounds();
	load_required_road();
}


void reset_descriptor_registries()
{
	// load_required_objects() does not do this itself, so a test that needs empty registries has
	// to call the reset before loading.
	reset_all_desc_registries();
}
