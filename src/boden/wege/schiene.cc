// Tracks: the block reservation, and the records of rail, monorail, maglev
// and narrow-gauge tracks, runways and canals with the replacement of types
// the pakset lacks.

#include "schiene.h"

#include "kanal.h"
#include "maglev.h"
#include "monorail.h"
#include "narrowgauge.h"
#include "runway.h"
#include "../../kelconvoi.h"
#include "../../kelworld.h"
#include "../../bauer/wegbauer.h"
#include "../../dataobj/loadsave.h"
#include "../../dataobj/translator.h"
#include "../../descriptor/way_desc.h"
#include "../../utils/cbuffer.h"
#include "../../utils/log.h"

namespace {

// The outline colour of the renderer: palette colour with the transparent
// outline bits.
constexpr uint32 outline_flags = 0x680000;

// Without a world there is no list to add to, and the name is dropped.
void record_missing(const char *name)
{
	if(karte_t::world) {
		karte_t::world->add_missing_paks(name, karte_t::MISSING_WAY);
	}
}

// Writes the type's name, or reads one and looks it up: by name, then by
// its compatibility name, then the fallback (recorded as missing). The
// warning names the stored name, the replacement and the old speed.
const way_desc_t *rdwr_desc_name(loadsave_t *file, const way_desc_t *desc, const way_desc_t *fallback,
	const char *where, const char *warning, uint16 old_speed)
{
	if(file->is_saving()) {
		const char *name = desc ? desc->get_name() : "";
		file->rdwr_str(name);
		return desc;
	}
	char name[128];
	file->rdwr_str(name, lengthof(name));
	const way_desc_t *d = way_builder_t::get_desc(name);
	if(!d) {
		d = way_builder_t::get_desc(translator::compatibility_name(name));
		if(!d) {
			d = fallback;
			record_missing(name);
		}
		// Also reached when the compatibility name was found, though only a fallback is recorded
		// as missing. The caller's format must take two strings and an int, in this order.
		dbg->warning(where, warning, name, d ? d->get_name() : "(none)", (int)old_speed);
	}
	return d;
}

} // namespace


schiene_t::schiene_t() : weg_t(track_wt)
{
	reserving_convoy = convoihandle_t();
	set_desc(default_schiene);
}


// While this constructor runs, rdwr resolves to schiene_t's own version even for a derived object.
// Derived tracks therefore start from the no_desc_t constructor and call rdwr themselves.
schiene_t::schiene_t(loadsave_t *file) : weg_t(track_wt)
{
	reserving_convoy = convoihandle_t();
	rdwr(file);
}


// Leaves the type unset, so that each derived class can set its own default or read one from its
// record instead of getting default_schiene.
schiene_t::schiene_t(no_desc_t, waytype_t wt) : weg_t(wt)
{
	reserving_convoy = convoihandle_t();
}


// Fails only when another convoy holds the tile; the holder may reserve again, which also updates
// the switch image for a new direction.
bool schiene_t::reserve(convoihandle_t cnv, ribi_t::ribi dir)
{
	if(reserving_convoy.is_bound() && reserving_convoy != cnv) {
		return false;
	}
	reserving_convoy = cnv;
	// Only a three-way junction crossed on a bend turns its switch, and only if the type has
	// images for it. Masking dir with all keeps the index into flags to the direction bits.
	if(desc && (ribi_t::flags[get_ribi_unmasked()] & ribi_t::threeway) && (ribi_t::flags[dir & ribi_t::all] & ribi_t::bend) &&
		has_switch_images(desc)) {
		// The old images are marked before set_images replaces them, as their area has to be
		// redrawn too.
		mark_image_dirty(image, 0);
		mark_image_dirty(front_image, 0);
		set_images(image_switch, get_ribi_unmasked(), is_snow(), dir == ribi_t::northeast || dir == ribi_t::southwest);
		set_flag(obj_t::dirty);
	}
	// The outline depends on the reservation, so the tile needs a redraw only while reservations
	// are shown.
	if(show_reservations) {
		set_flag(obj_t::dirty);
	}
	return true;
}


// Frees the tile for its holder alone. The result tells whether it was freed: a free tile, or one
// held by another convoy, gives false and stays as it is.
bool schiene_t::unreserve(convoihandle_t cnv)
{
	if(reserving_convoy.is_bound() && reserving_convoy == cnv) {
		reserving_convoy = convoihandle_t();
		if(show_reservations) {
			set_flag(obj_t::dirty);
		}
		return true;
	}
	return false;
}


void schiene_t::cleanup(player_t *)
{
	if(reserving_convoy.is_bound()) {
		// No train may run on into the gap; the holding convoy finds its way
		// anew once convoys can search routes.
		set_ribi(ribi_t::none);
	}
}


uint32 schiene_t::get_outline_colour() const
{
	return show_reservations && reserving_convoy.is_bound() ? 131 | outline_flags : 0;
}


void schiene_t::info(cbuffer_t &buf) const
{
	weg_t::info(buf);
	if(reserving_convoy.is_bound()) {
		const char *text = translator::translate("\nis reserved by:");
		// Skips the line break that the text, translated or not, may start with.
		buf.append(text[0] == '\n' ? text + 1 : text);
		buf.append(reserving_convoy->get_name());
		buf.append("\n");
	}
}


// Reads or writes the record shared by the track classes and returns the speed found before the
// type was set, which derived classes need to search for a replacement.
uint16 schiene_t::rdwr_track(loadsave_t *file)
{
	file->start_tag("schiene_t");
	weg_t::rdwr(file);
	const uint32 v = file->get_version();
	if(v <= 99007) {
		// The reserving convoy of old files; reservations are made anew.
		sint32 old_convoy = -1;
		file->rdwr_long(old_convoy);
		// Nested in the older test: version 88999 has both the convoy number and this byte, 89000
		// just the number.
		if(v <= 88999) {
			uint8 electrified = is_electrified();
			file->rdwr_byte(electrified);
			if(file->is_loading()) {
				set_electrify(electrified != 0);
			}
		}
	}
	const uint16 old_speed = max_speed;
	const way_desc_t *d = rdwr_desc_name(file, desc, default_schiene, "schiene_t::rdwr()",
		"Unknown rail %s replaced by %s (old_max_speed %i)", old_speed);
	if(file->is_loading()) {
		set_desc(d);
		// Put back after set_desc, so that the stored speed outlasts a change of type. Zero counts
		// as no stored speed and leaves what is there.
		if(old_speed != 0) {
			max_speed = old_speed;
		}
	}
	file->end_tag("schiene_t");
	return old_speed;
}


void schiene_t::rdwr(loadsave_t *file)
{
	rdwr_track(file);
}


namespace {

// A loaded track of another waytype than its class gets the closest type
// of its own waytype; a pakset without any is a fatal error.
void replace_foreign_desc(schiene_t *way, waytype_t wt, uint16 old_speed, const char *where, const char *fatal,
	const char *warning)
{
	// rdwr_track falls back to default_schiene whatever the class, so a monorail of unknown type
	// can arrive here with a type of another waytype, or with none.
	const way_desc_t *d = way->get_desc();
	if(d && d->get_waytype() == wt) {
		return;
	}
	const systemtype_t styp = d && d->get_styp() == type_elevated ? type_elevated : type_flat;
	// Elevated tracks look for an elevated type, all others for a flat one. A stored speed of 160
	// searches at 160, a speed of 0 at 120.
	const way_desc_t *replacement = way_builder_t::weg_search(wt, old_speed ? old_speed : 120, 0, styp);
	if(!replacement) {
		dbg->fatal(where, "%s", fatal);
	}
	dbg->warning(where, warning, replacement->get_name(), (int)old_speed);
	// The type goes first and the speed second, as in rdwr_track.
	way->set_desc(replacement);
	if(old_speed != 0) {
		way->set_max_speed(old_speed);
	}
}

} // namespace


monorail_t::monorail_t() : schiene_t(no_desc_t(), monorail_wt)
{
	set_desc(default_monorail);
}


monorail_t::monorail_t(loadsave_t *file) : schiene_t(no_desc_t(), monorail_wt)
{
	// The base part is complete by now, so this call reaches monorail_t::rdwr and its waytype
	// check.
	rdwr(file);
}


void monorail_t::rdwr(loadsave_t *file)
{
	const uint16 old_speed = rdwr_track(file);
	// Saving must not change the type, so the check belongs to loading.
	if(file->is_loading()) {
		replace_foreign_desc(this, monorail_wt, old_speed, "monorail_t::rwdr()", "No monorail way available",
			"Unknown way replaced by monorail %s (old_max_speed %i)");
	}
}


maglev_t::maglev_t() : schiene_t(no_desc_t(), maglev_wt)
{
	set_desc(default_maglev);
}


maglev_t::maglev_t(loadsave_t *file) : schiene_t(no_desc_t(), maglev_wt)
{
	rdwr(file);
}


void maglev_t::rdwr(loadsave_t *file)
{
	const uint16 old_speed = rdwr_track(file);
	if(file->is_loading()) {
		replace_foreign_desc(this, maglev_wt, old_speed, "maglev_t::rwdr()", "No maglev way available",
			"Unknown way replaced by maglev %s (old_max_speed %i)");
	}
}


narrowgauge_t::narrowgauge_t() : schiene_t(no_desc_t(), narrowgauge_wt)
{
	set_desc(default_narrowgauge);
}


narrowgauge_t::narrowgauge_t(loadsave_t *file) : schiene_t(no_desc_t(), narrowgauge_wt)
{
	rdwr(file);
}


void narrowgauge_t::rdwr(loadsave_t *file)
{
	const uint16 old_speed = rdwr_track(file);
	if(file->is_loading()) {
		replace_foreign_desc(this, narrowgauge_wt, old_speed, "narrowgauge_t::rwdr()", "No narrowgauge way available",
			"Unknown way replaced by narrow gauge %s (old_max_speed %i)");
	}
}


runway_t::runway_t() : schiene_t(no_desc_t(), air_wt)
{
	set_desc(default_runway);
}


runway_t::runway_t(loadsave_t *file) : schiene_t(no_desc_t(), air_wt)
{
	rdwr(file);
}


bool runway_t::unreserve(convoihandle_t cnv)
{
	// Takes off the first matching entry and stops, so a convoy listed twice would keep one entry.
	for(uint32 i = 0; i < waiting_convoys.get_count(); i++) {
		if(waiting_convoys[i] == cnv) {
			waiting_convoys.remove_at(i);
			break;
		}
	}
	// The result is ignored: a convoy that was merely waiting does not hold the tile, and the
	// caller gets true all the same.
	schiene_t::unreserve(cnv);
	return true;
}


void runway_t::info(cbuffer_t &buf) const
{
	schiene_t::info(buf);
	// Taxiways, whose type is not type_runway, show no waiting count.
	if(desc && desc->get_styp() == type_runway) {
		buf.printf("%s %i\n", translator::translate("waiting"), (int)waiting_convoys.get_count());
	}
}


// Does not go through rdwr_track: this record has its own tag and holds neither a convoy number
// nor an electrified byte. Unknown names are not tried as compatibility names but replaced by
// speed.
void runway_t::rdwr(loadsave_t *file)
{
	file->start_tag("runway_t");
	weg_t::rdwr(file);
	if(file->is_saving()) {
		const char *name = desc ? desc->get_name() : "";
		file->rdwr_str(name);
	}
	else {
		const uint16 old_speed = max_speed;
		char name[128];
		file->rdwr_str(name, lengthof(name));
		const way_desc_t *d = way_builder_t::get_desc(name);
		if(!d) {
			// The stored speed tells runway from taxiway: 300 searches for a runway type, 250
			// still for a flat one, and 0 for a flat one at 20. Only if this finds nothing is the
			// name recorded as missing.
			d = way_builder_t::weg_search(air_wt, old_speed ? old_speed : 20, 0, old_speed > 250 ? type_runway : type_flat);
			if(!d) {
				d = default_runway;
				record_missing(name);
			}
			dbg->warning("runway_t::rdwr()", "Unknown runway %s replaced by %s (old_max_speed %i)", name,
				d ? d->get_name() : "(none)", (int)old_speed);
		}
		set_desc(d);
		if(old_speed != 0) {
			max_speed = old_speed;
		}
	}
	file->end_tag("runway_t");
}


kanal_t::kanal_t() : weg_t(water_wt)
{
	set_desc(default_kanal);
}


kanal_t::kanal_t(loadsave_t *file) : weg_t(water_wt)
{
	rdwr(file);
}


void kanal_t::rdwr(loadsave_t *file)
{
	weg_t::rdwr(file);
	// Records up to this version hold no type name, so nothing may be read or written after the
	// base record.
	if(file->get_version() <= 87000) {
		if(file->is_loading()) {
			set_desc(default_kanal);
		}
		return;
	}
	const uint16 old_speed = max_speed;
	const way_desc_t *d = rdwr_desc_name(file, desc, default_kanal, "kanal_t::rdwr()",
		"Unknown channel %s replaced by %s (old_max_speed %i)", old_speed);
	if(file->is_loading()) {
		set_desc(d);
		if(old_speed != 0) {
			max_speed = old_speed;
		}
	}
}
