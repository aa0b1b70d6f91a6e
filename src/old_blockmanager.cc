// Conversion of the signal blocks of old savegames into signals on tiles.

#include "old_blockmanager.h"

#include "kelmesg.h"
#include "kelplan.h"
#include "kelworld.h"
#include "boden/grund.h"
#include "boden/wege/weg.h"
#include "dataobj/loadsave.h"
#include "dataobj/translator.h"
#include "descriptor/roadsign_desc.h"
#include "obj/roadsign.h"
#include "obj/signal.h"
#include "utils/cbuffer.h"
#include "utils/kelassert.h"
#include "utils/log.h"

// Reads the paired signal records of old savegames and rebuilds them as signals on the map.
// Loading has two stages joined by this list: rdwr fills it while the file is read, and finish_rd
// empties it once ground and ways can be looked up. The list owns its records; whoever takes one
// out must pass it to drop. A record without a partner is still tried alone, and failures are
// counted and reported without stopping the conversion.
slist_tpl<oldsignal_t *> old_blockmanager_t::signale;


oldsignal_t::oldsignal_t(loadsave_t *file, obj_t::typ type) :
	obj_t(),
	old_state(0),
	blockend(0),
	old_dir(0),
	old_typ(type)
{
	rdwr(file);
}


void oldsignal_t::rdwr(loadsave_t *file)
{
	if(file->is_saving()) {
		dbg->fatal("oldsignal_t::rdwr()", "cannot be saved!");
	}
	obj_t::rdwr(file);
	file->rdwr_byte(blockend);
	file->rdwr_byte(old_state);
	file->rdwr_byte(old_dir);
	// Stray bits of a damaged byte are cut off, because finish_rd uses this value as a direction.
	old_dir &= ribi_t::all;
}


namespace {

void drop(oldsignal_t *s)
{
	s->set_flag(obj_t::not_on_map);
	delete s;
}

grund_t *ground_at(karte_t *welt, koord3d pos)
{
	const planquadrat_t *square = welt->access(pos.get_2d());
	// Null covers both a position off the map and a square without ground at that height.
	return square ? square->get_boden_in_hoehe(pos.z) : nullptr;
}

// A straight or a bend of the waytype.
bool suitable(const grund_t *gr, waytype_t wt)
{
	const weg_t *w = gr ? gr->get_weg(wt) : nullptr;
	// The unmasked ribi gives the shape of the track itself; ends and junctions fail the twoway
	// test.
	return w && (ribi_t::flags[w->get_ribi_unmasked()] & ribi_t::twoway);
}

void report(karte_t *welt, const char *key, koord k)
{
	if(message_t *msg = welt->get_message()) {
		cbuffer_t buf;
		buf.printf(translator::translate(key), k.x, k.y);
		msg->add_message(buf.get_str(), k, message_t::news_problems, 0, NO_IMAGE);
	}
}

} // namespace


void old_blockmanager_t::rdwr(karte_t *welt, loadsave_t *file)
{
	KEL_ASSERT(file->is_loading(), "old signal blocks are only read");
	// Records left from an earlier load are dropped before the version check, so a newer file also
	// starts with an empty list.
	while(!signale.empty()) {
		drop(signale.remove_first());
	}
	if(file->get_version() > 88999) {
		return;
	}
	sint32 count = 0;
	file->rdwr_long(count);
	// A damaged count stops at the end of the data.
	for(sint32 i = 0; i < count && !file->had_short_read(); i++) {
		rdwr_block(welt, file);
	}
	dbg->message("old_blockmanager::rdwr", "%d old signals loaded", count);
}


void old_blockmanager_t::rdwr_block(karte_t *, loadsave_t *file)
{
	sint32 count = 0;
	file->rdwr_long(count);
	for(sint32 i = 0; i < count && !file->had_short_read(); i++) {
		const obj_t::typ type = (obj_t::typ)file->rd_obj_id();
		oldsignal_t *s = new oldsignal_t(file, type);
		s->set_flag(obj_t::not_on_map);
		dbg->message("oldsignal_t()", "on %i,%i with dir=%i blockend=%i", s->get_pos().x, s->get_pos().y, s->get_dir(),
			s->is_blockend() ? 1 : 0);
		signale.insert(s);
	}
	// The rest of the block is rebuilt from the signals.
	if(file->get_version() > 88005) {
		sint16 ignored = 0;
		file->rdwr_short(ignored);
	}
	else {
		sint32 ignored = 0;
		file->rdwr_long(ignored);
		file->rdwr_long(ignored);
	}
}


// Takes the front record s1, looks for its partner s2 on the neighbouring tile in s1's direction,
// and builds at most one signal for the two. The ways must be loaded, as their ribis and owner are
// read here.
void old_blockmanager_t::finish_rd(karte_t *welt)
{
	dbg->message("old_blockmanager_t::finish_rd()", "convert old to new signals");
	int failures = 0;
	while(!signale.empty()) {
		oldsignal_t *s1 = signale.remove_first();
		oldsignal_t *s2 = nullptr;
		grund_t *g1 = ground_at(welt, s1->get_pos());
		grund_t *g2 = nullptr;
		const waytype_t wt = g1 && g1->hat_weg(track_wt) ? track_wt : monorail_wt;

		if(g1 && ribi_t::is_single(s1->get_dir()) && g1->get_neighbour(g2, wt, s1->get_dir())) {
			for(oldsignal_t *s : signale) {
				if(s->get_pos() == g2->get_pos()) {
					s2 = s;
					break;
				}
			}
			if(s2) {
				// Taken out now, so that the partner is not converted a second time as an s1 of
				// its own.
				signale.remove(s2);
			}
		}
		else {
			g2 = nullptr;
		}

		if(!s2) {
			const koord at = g1 ? g1->get_pos().get_2d() : s1->get_pos().get_2d();
			dbg->error("old_blockmanager_t::finish_rd()", "old signal near (%i,%i) is unpaired!", at.x, at.y);
			if(message_t *msg = welt->get_message()) {
				msg->add_message(translator::translate("Orphan signal during loading!"), s1->get_pos().get_2d(),
					message_t::news_problems, 0, NO_IMAGE);
			}
		}

		const bool s1_active = !s1->is_blockend();
		const bool s2_active = s2 && !s2->is_blockend();
		// An active s2 decides main tile and signal kind, even when s1 is active too.
		grund_t *main = s2_active ? g2 : g1;
		grund_t *other = s2_active ? g1 : g2;
		const oldsignal_t *kind_of = s2_active ? s2 : s1;
		const roadsign_desc_t::types kind = kind_of->get_typ() == 96 ? roadsign_desc_t::SIGN_PRE_SIGNAL
			: kind_of->get_typ() == 95 ? (roadsign_desc_t::types)(roadsign_desc_t::SIGN_SIGNAL | roadsign_desc_t::CHOOSE_SIGN)
			: roadsign_desc_t::SIGN_SIGNAL;

		// Directions come from active records, those that are not block ends. Two block ends leave
		// none, which counts as a failure below.
		ribi_t::ribi d = ribi_t::none;
		int active = 0;
		if(s1_active) {
			d = (ribi_t::ribi)(d | s1->get_dir());
			active++;
		}
		if(s2_active) {
			d = (ribi_t::ribi)(d | s2->get_dir());
			active++;
		}

		grund_t *target = nullptr;
		if(suitable(main, wt)) {
			target = main;
			if(s1_active && other && suitable(other, wt)) {
				target = other;
			}
		}
		else if(other && suitable(other, wt)) {
			target = other;
		}
		// With both records active the signal serves both ways, so it takes the full direction set
		// of the target track.
		if(active == 2 && target) {
			d = target->get_weg(wt)->get_ribi_unmasked();
		}

		bool failed = false;
		if(d == ribi_t::none || !target) {
			const koord at = s1->get_pos().get_2d();
			dbg->warning("old_blockmanager_t::finish_rd()", "could not restore old signal near (%i,%i), dir=%i", at.x, at.y, (int)d);
			failed = true;
		}
		else if(const roadsign_desc_t *desc = roadsign_t::roadsign_search(kind, wt, 0)) {
			weg_t *way = target->get_weg(wt);
			signal_t *sig = new signal_t(way->get_owner(), target->get_pos(), d, desc, false);
			if(!target->obj_add(sig)) {
				// The ground refused the signal, so it is on no tile list; the flag must be set
				// before the delete.
				sig->set_flag(obj_t::not_on_map);
				delete sig;
				failed = true;
			}
			else {
				sig->finish_rd();
			}
		}
		else {
			dbg->error("old_blockmanager_t::finish_rd()", "no roadsign for way %x with type %d found!", (int)kind, (int)wt);
			failed = true;
		}
		if(failed) {
			report(welt, "Error restoring old signal near (%i,%i)!", s1->get_pos().get_2d());
			failures++;
		}
		// The records are freed last, since the report above still reads s1's position.
		drop(s1);
		if(s2) {
			drop(s2);
		}
	}
	if(failures) {
		dbg->warning("old_blockmanager_t::finish_rd()", "failed on %d signal pairs.", failures);
	}
}
