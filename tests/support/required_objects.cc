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
	skinverwaltung_t::reset();
	goods_manager_t::reset();
	ground_desc_t::reset();
	way_builder_t::reset();
	bridge_builder_t::reset();
	tunnel_builder_t::reset();
	wayobj_t::reset();
	crossing_logic_t::reset();
	roadsign_t::reset();
	vehicle_builder_t::reset();
	hausbauer_t::reset();
	factory_builder_t::reset();
	clear_nature_registries();
	clear_pakset_info();
}
