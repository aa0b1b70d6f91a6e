// The texts of the factory window: production with stocks, and the
// connections to consumers, suppliers, cities and stops.

#include "kelfab.h"

#include "kelcity.h"
#include "kelhalt.h"
#include "kelplan.h"
#include "kelworld.h"
#include "dataobj/settings.h"
#include "dataobj/translator.h"
#include "descriptor/factory_desc.h"
#include "descriptor/goods_desc.h"
#include "utils/cbuffer.h"

namespace {

// Whole goods of a slot amount at a slot factor.
uint32 whole_goods(sint32 amount, uint32 factor)
{
	// The product is taken in 64 bits. Adding 1 << 17, half a good, rounds to the nearest: at
	// factor 256, 1024 is one good, and 1536 (1.5 goods) gives 524288 >> 18 = 2.
	return (uint32)(((sint64)factor * (sint64)amount + (1 << 17)) >> 18);
}

// Same scale as whole_goods but unrounded, so 1536 at factor 256 gives 1.5.
double goods_amount(sint32 amount, uint32 factor)
{
	return (double)amount * ((double)factor / 256.0) / 1024.0;
}

// A factor of 256 is 100 %; the 128 rounds to nearest, so 130 gives 51 where plain truncation
// would give 50.
uint32 percent(uint32 factor)
{
	return (factor * 100 + 128) >> 8;
}

const char *goods_name(const goods_desc_t *goods)
{
	// A missing descriptor or name yields an empty text, so the %s conversions below still get a
	// valid string.
	return goods && goods->get_name() ? translator::translate(goods->get_name()) : "";
}

const char *goods_unit(const goods_desc_t *goods)
{
	return goods ? translator::translate(goods->get_mass()) : "";
}

// One line per factory at the positions: the longer indent for those the
// test calls active this month.
template<class A> void factory_lines(cbuffer_t &buf, const vector_tpl<koord> &positions, A active)
{
	for(const koord &k : positions) {
		const fabrik_t *fab = fabrik_t::get_fab(k);
		// A position that no longer resolves to a factory gets no line.
		if(fab == nullptr) {
			continue;
		}
		buf.printf(active(fab, k) ? "\n      %s (%d,%d)" : "\n   %s (%d,%d)", fab->get_name(), (int)k.x, (int)k.y);
	}
}

} // namespace


// Follows from the work formula of full_step: base 256 with boost 256 over a delta_t of 1024 gives
// 1024 slot units, one good at factor 256, and here 1.0. Not scaled by the month length.
double fabrik_t::get_production_per_second() const
{
	const sint64 boost = 256 + prodfactor_electric + prodfactor_pax + prodfactor_mail;
	return (double)(boost * base_production) / 65536.0;
}


void fabrik_t::info_prod(cbuffer_t &buf) const
{
	buf.clear();
	const sint64 boost = 256 + prodfactor_electric + prodfactor_pax + prodfactor_mail;
	buf.append(translator::translate("Durchsatz"));
	// Same sum as boosted_production(): base 100 with boost 320 gives 125, which month_scaled
	// turns into 500 at 20 bits per month.
	buf.append((double)month_scaled(((sint64)base_production * boost) >> 8), 0);
	buf.append(translator::translate("units/day"));
	buf.append("\n");
	buf.printf(translator::translate("Produces: %.1f units/minute"), get_production_per_second() * 60.0);

	const bool jit2 = just_in_time() >= 2;
	if(!output.empty()) {
		buf.append("\n\n");
		buf.append(translator::translate("Produktion"));
		for(uint32 i = 0; i < output.get_count(); i++) {
			const ware_production_t &slot = output[i];
			// Descriptor slots are matched by index, so the order of the output slots must follow
			// the descriptor's products.
			const uint32 factor = output_factor(i);
			buf.append("\n - ");
			if(!jit2) {
				buf.printf("%s %u/%u%s", goods_name(slot.type), whole_goods(slot.stock, factor), whole_goods(slot.capacity, factor),
					goods_unit(slot.type));
				if(slot.type && slot.type->get_catg() != 0) {
					buf.append(", ");
					buf.append(translator::translate(slot.type->get_catg_name()));
				}
				buf.printf(", %u%%", percent(factor));
			}
			else {
				// The translated text is itself the format, so a translation must keep the
				// conversions in number, order and type; hence the casts to double. The rate is in
				// 1/65536: with shipment size 1000, capacity 10000 and stock 4000 it is 6000/8000,
				// shown as 75.0 %.
				buf.printf(translator::translate("%s %.0f%% : %.0f/%.0f @ %.1f%%"), goods_name(slot.type), (double)percent(factor),
					goods_amount(slot.stock, factor), goods_amount(slot.capacity, factor),
					(double)slot.calculate_output_production_rate() * 100.0 / 65536.0);
			}
		}
	}

	if(!input.empty()) {
		buf.append("\n\n");
		buf.append(translator::translate("Verbrauch"));
		const bool limited = settings().get_maximum_intransit_percentage() != 0;
		for(uint32 i = 0; i < input.get_count(); i++) {
			const ware_production_t &slot = input[i];
			const uint32 factor = input_factor(i);
			buf.append("\n - ");
			if(!jit2) {
				if(limited) {
					// The transit figure is printed as stored, without the slot factor. It is a
					// running count, not a monthly sum: roll_stats leaves it standing.
					buf.printf("%s %u/%i(%i)/%u%s, %u%%", goods_name(slot.type), whole_goods(slot.stock, factor),
						(int)slot.statistics[0][ware_production_t::IN_TRANSIT], (int)slot.transit_limit(),
						whole_goods(slot.capacity, factor), goods_unit(slot.type), percent(factor));
				}
				else {
					buf.printf("%s %u/%i/%u%s, %u%%", goods_name(slot.type), whole_goods(slot.stock, factor),
						(int)slot.statistics[0][ware_production_t::IN_TRANSIT], whole_goods(slot.capacity, factor),
						goods_unit(slot.type), percent(factor));
				}
			}
			else {
				// The demand rate stays full up to half the capacity, then falls: a demand level
				// of 6000 at capacity 8000 shows 50.0 %.
				buf.printf(translator::translate("%s %.0f%% : %.0f+%u/%.0f @ %.1f%%"), goods_name(slot.type), (double)percent(factor),
					goods_amount(slot.stock, factor), (unsigned)slot.statistics[0][ware_production_t::IN_TRANSIT],
					goods_amount(slot.capacity, factor), (double)slot.calculate_demand_production_rate() * 100.0 / 65536.0);
			}
		}
	}
}


void fabrik_t::info_conn(cbuffer_t &buf) const
{
	// The sections below test buf.len() to decide on a separating blank line, so the buffer has to
	// start empty.
	buf.clear();
	const koord here = pos.get_2d();
	if(!lieferziele.empty()) {
		buf.append(translator::translate("Abnehmer"));
		factory_lines(buf, lieferziele, [this](const fabrik_t *, koord k) { return is_active_lieferziel(k); });
	}
	if(!suppliers.empty()) {
		if(buf.len() > 0) {
			buf.append("\n\n");
		}
		buf.append(translator::translate("Suppliers"));
		// a supplier that does not (or no longer) list this factory has not
		// delivered here
		factory_lines(buf, suppliers, [here](const fabrik_t *supplier, koord) {
			return supplier->get_lieferziele().is_contained(here) && supplier->is_active_lieferziel(here);
		});
	}
	if(!target_cities.empty()) {
		if(buf.len() > 0) {
			buf.append("\n\n");
		}
		// A power plant may have no output slots, yet its people count as workers, not customers.
		const bool workers = !output.empty() || (desc && desc->is_electricity_producer());
		buf.append(translator::translate(workers ? "Arbeiter aus:" : "Customers live in:"));
		for(uint32 i = 0; i < target_cities.get_count(); i++) {
			buf.append("\n");
		}
	}
	const planquadrat_t *square = karte_t::world ? karte_t::world->access(here) : nullptr;
	if(square && square->get_haltlist_count() > 0) {
		if(buf.len() > 0) {
			buf.append("\n\n");
		}
		buf.append(translator::translate("Connected stops"));
		for(uint8 i = 0; i < square->get_haltlist_count(); i++) {
			const halthandle_t halt = square->get_haltlist()[i];
			if(halt.is_bound()) {
				buf.printf("\n - %s", halt->get_name());
			}
		}
	}
}
