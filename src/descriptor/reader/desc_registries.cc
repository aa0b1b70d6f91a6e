// The one list of the registries of named descriptors, reset together.

#include "desc_registries.h"

#include "../../bauer/brueckenbauer.h"
#include "../../bauer/fabrikbauer.h"
#include "../../bauer/goods_manager.h"
#include "../../bauer/hausbauer.h"
#include "../../bauer/tunnelbauer.h"
#include "../../bauer/vehikelbauer.h"
#include "../../bauer/wegbauer.h"
#include "../../dataobj/crossing_logic.h"
#include "../../kelskin.h"
#include "../../network/pakset_info.h"
#include "../../obj/baum.h"
#include "../../obj/groundobj.h"
#include "../../obj/roadsign.h"
#include "../../obj/wayobj.h"
#include "../../vehicle/movingobj.h"
#include "../../vehicle/pedestrian.h"
#include "../../vehicle/private_car.h"
#include "../ground_desc.h"


// Calls the static reset of one registry after another, with the pakset checksums last. Registries
// do not add themselves here: one that a reader newly fills needs its own line, or its entries
// from the old pakset would still be there when the next one loads. Nothing is returned, so a
// caller gets no report of what was emptied.
void reset_all_desc_registries()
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
	private_car_t::reset();
	pedestrian_t::reset();
	baum_t::reset();
	groundobj_t::reset();
	movingobj_t::reset();
	pakset_info_t::reset();
}
