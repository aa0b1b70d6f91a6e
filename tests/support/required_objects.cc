#include "support/required_objects.h"

#include "support/goods_fixture.h"
#include "support/grounds_fixture.h"
#include "support/skins_fixture.h"
#include "support/way_paks.h"

void load_required_objects()
{
	load_required_skins();
	load_required_goods();
	load_required_grounds();
	load_required_road();
}
