// A played game taken through an XML file and back saves the same binary
// file it did before: nothing the world stores is lost, cut or misread on
// the way through the text form. The only values XML does not carry
// exactly are doubles, kept in thousandths and read back a billionth
// above; the world's two (the map's mountain height and roughness) are
// checked to be near and then set back, so that every other byte counts.

#include "kelworld.h"

#include <string>

#include <gtest/gtest.h>

#include "kelconvoi.h"
#include "kelsys.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "dataobj/settings.h"
#include "player/kelplay.h"
#include "support/game_harness.h"
#include "support/tempdir.h"
#include "utils/kelrandom.h"

namespace {

class XmlRoundTrip : public game_harness_t
{
protected:
	// Where two files first differ, for the failure message.
	static std::string first_difference(const std::string &a, const std::string &b)
	{
		size_t at = 0;
		while(at < a.size() && at < b.size() && a[at] == b[at]) {
			at++;
		}
		return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at byte " + std::to_string(at);
	}
};

} // namespace


TEST_F(XmlRoundTrip, APlayedGameThroughXmlSavesTheSameBinaryFile)
{
	in_own_process([&] {
		options_t o;
		o.nature = true;
		ASSERT_TRUE(start(o));
		env_t::autosave = 0;
		use_instant_clock();
		karte_t *w = world();

		// Towns, factories, trees and animals, and two companies of the
		// program's own AI that build stops, lines and convoys.
		settings_t s = env_t::default_settings;
		s.set_size(96, 96);
		s.set_map_number(33);
		s.set_city_count(3);
		s.set_factory_count(3);
		s.set_tourist_attractions(1);
		s.set_no_trees(false);
		s.set_river_number(1);
		s.set_bits_per_month(16);
		setkelrand(5489u, 0xFFFFFFFFu);
		w->init(&s, nullptr);
		// As the company command does it: the settings keep which
		// companies run, and a load takes it from there.
		for(const uint8 kind : { (uint8)2, (uint8)3 }) {
			ASSERT_EQ(w->init_new_player(kind, kind), nullptr);
			w->get_player(kind)->set_active(true);
			w->get_settings().set_player_active(kind, true);
		}
		w->set_pause(false);
		w->set_fast_forward(true);
		for(int m = 0; m < 2; m++) {
			env_t::quit_kelvadore = false;
			w->interactive(w->get_current_month() + 1);
		}
		env_t::quit_kelvadore = false;
		w->set_fast_forward(false);
		EXPECT_GT(w->convoys().get_count(), 0u) << "the companies should have built";

		// Paused throughout, so that nothing moves between a load and the
		// next save; a load takes the pause from the file.
		w->set_pause(true);
		temp_dir_t dir;
		auto load = [&](const std::string &path) {
			const bool ok = w->load(path.c_str());
			w->set_pause(true);
			return ok;
		};
		auto save = [&](const char *name, int mode) {
			const std::string path = dir.file(name);
			EXPECT_TRUE(w->save(path.c_str(), mode, env_t::savegame_version_str, true)) << name;
			return path;
		};
		const std::string b1 = save("b1.sve", loadsave_t::binary);
		const std::string first = temp_dir_t::read(b1);
		ASSERT_FALSE(first.empty());
		const double height = w->get_settings().get_max_mountain_height();
		const double roughness = w->get_settings().get_map_roughness();

		// The binary round trip holds by itself.
		ASSERT_TRUE(load(b1));
		const std::string again = temp_dir_t::read(save("b1again.sve", loadsave_t::binary));
		EXPECT_TRUE(first == again) << first_difference(first, again);

		// Through XML: the doubles come back near, everything else exact.
		const std::string x = save("x.sve", loadsave_t::xml);
		ASSERT_TRUE(load(x));
		EXPECT_NEAR(w->get_settings().get_max_mountain_height(), height, 1e-6);
		EXPECT_NEAR(w->get_settings().get_map_roughness(), roughness, 1e-6);
		w->get_settings().set_max_mountain_height(height);
		w->get_settings().set_map_roughness(roughness);
		const std::string through_xml = temp_dir_t::read(save("b2.sve", loadsave_t::binary));
		EXPECT_TRUE(first == through_xml) << first_difference(first, through_xml);

		use_real_clock();
	});
}
