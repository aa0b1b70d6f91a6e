// The members of settings_t that read the running game rather than the
// record: the road types of the timeline (from the way registry) and the
// default colours of a new company (against the companies of the world).
#include "settings.h"

#include "../bauer/wegbauer.h"
#include "../descriptor/way_desc.h"
#include "../kelworld.h"
#include "../player/kelplay.h"
#include "../utils/kelrandom.h"

namespace {

const way_desc_t *get_timeline_road_type(uint16 month, uint16 count, settings_t::road_timeline_t *roads)
{
	if(count > settings_t::MAX_ROAD_ENTRIES) {
		count = settings_t::MAX_ROAD_ENTRIES;
	}
	if(month == 0) {
		for(uint16 i = 0; i < count; i++) {
			if(const way_desc_t *desc = way_builder_t::get_desc(roads[i].name, 0)) {
				return desc;
			}
		}
		return nullptr;
	}
	const way_desc_t *best = nullptr;
	for(uint16 i = 0; i < count; i++) {
		const way_desc_t *desc = way_builder_t::get_desc(roads[i].name, 0);
		if(desc == nullptr) {
			continue;
		}
		if(roads[i].intro == 0) {
			roads[i].intro = desc->get_intro_date();
		}
		if(roads[i].retire == 0) {
			roads[i].retire = desc->get_retire_date() != 0 ? desc->get_retire_date() : 65535;
		}
		if(roads[i].intro <= month && month < roads[i].retire) {
			if(best == nullptr || desc->get_intro_date() > best->get_intro_date()) {
				best = desc;
			}
		}
	}
	return best;
}

} // namespace


const way_desc_t *settings_t::get_city_road_type(uint16 month)
{
	return get_timeline_road_type(month, num_city_roads, city_roads);
}

const way_desc_t *settings_t::get_intercity_road_type(uint16 month)
{
	return get_timeline_road_type(month, num_intercity_roads, intercity_roads);
}


namespace {

// The colour indices 0..27 in ascending order, of which some are taken.
class colour_choice_t
{
public:
	colour_choice_t()
	{
		for(uint8 i = 0; i < settings_t::PLAYER_COLOR_COUNT; i++) {
			free[i] = true;
		}
	}

	void take(uint8 index)
	{
		if(index < settings_t::PLAYER_COLOR_COUNT) {
			free[index] = false;
		}
	}

	// One of the free indices, drawn with the synchronised generator. At most
	// 16 of 28 are ever taken, so there is always a choice.
	uint8 draw() const
	{
		uint8 candidates[settings_t::PLAYER_COLOR_COUNT];
		uint32 count = 0;
		for(uint8 i = 0; i < settings_t::PLAYER_COLOR_COUNT; i++) {
			if(free[i]) {
				candidates[count++] = i;
			}
		}
		return count ? candidates[kelrand(count)] : 0;
	}

private:
	bool free[settings_t::PLAYER_COLOR_COUNT];
};

} // namespace


void settings_t::set_player_color_to_default(player_t *player) const
{
	const uint8 nr = player->get_player_nr();
	if(nr >= MAX_PLAYER_COUNT) {
		return;
	}
	// The colour index of slot i for one of the two colours: that of the
	// company there, or the slot's default when the slot is empty.
	auto used_colour = [this](uint8 slot, int which) -> uint8 {
		const player_t *other = karte_t::world ? karte_t::world->get_player(slot) : nullptr;
		if(other) {
			return (which == 0 ? other->get_player_color1() : other->get_player_color2()) / 8;
		}
		return default_player_color[slot][which];
	};

	uint8 colour1 = default_player_color[nr][0];
	if(colour1 == NO_COLOR) {
		if(random_player_colors) {
			colour_choice_t choice;
			for(uint8 i = 0; i < MAX_PLAYER_COUNT; i++) {
				if(i != nr) {
					choice.take(used_colour(i, 0));
				}
			}
			colour1 = choice.draw();
		}
		else {
			colour1 = nr;
		}
	}

	uint8 colour2 = default_player_color[nr][1];
	if(colour2 == NO_COLOR) {
		if(random_player_colors) {
			colour_choice_t choice;
			choice.take(colour1);
			for(uint8 i = 0; i < MAX_PLAYER_COUNT; i++) {
				if(i != nr) {
					choice.take(used_colour(i, 1));
				}
			}
			colour2 = choice.draw();
		}
		else {
			colour2 = nr + 3;
		}
	}

	player->set_player_color(colour1 * 8, colour2 * 8);
}
