// The demo pakset's harbour, air stop, ferry, aircraft, taxiway and runway
// pictures, pinned by digest after they were looked at on the contact sheet.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "demopak/demopak.h"
#include "demopak/objects.h"
#include "support/sha1_hex.h"

namespace {

// The hash covers each image's position and size as well as its pixel words, so a picture that
// only moves within its tile still changes the digest. One SHA1 runs over the whole list, so the
// order of the images counts too.
std::string digest(const std::vector<rle_image_t> &images)
{
	SHA1 sha;
	for(const rle_image_t &img : images) {
		const sint16 head[4] = { img.x, img.y, img.w, img.h };
		sha.Input(reinterpret_cast<const uint8 *>(head), sizeof(head));
		sha.Input(reinterpret_cast<const uint8 *>(img.data.data()), img.data.size() * sizeof(uint16));
	}
	return sha1_hex(sha);
}

std::vector<rle_image_t> building(const iso_t &iso, building_look_t look, int layouts)
{
	std::vector<rle_image_t> out;
	for(int l = 0; l < layouts; l++) {
		out.push_back(building_picture(iso, look, l));
	}
	return out;
}

// The digest depends on the order flat, slopes, diagonals. Appending the groups in another order
// would change the pinned value without any picture having changed.
std::vector<rle_image_t> way(const iso_t &iso, way_look_t look)
{
	const way_images_t w = way_pictures(iso, way_look(look));
	std::vector<rle_image_t> out = w.flat;
	out.insert(out.end(), w.slopes.begin(), w.slopes.end());
	out.insert(out.end(), w.diagonals.begin(), w.diagonals.end());
	return out;
}

} // namespace


TEST(demo_transport_pictures, stay_as_they_were_looked_at)
{
	const iso_t iso(DEMO_RASTER, DEMO_TILE_HEIGHT);
	const struct
	{
		const char *name;
		std::vector<rle_image_t> images;
		const char *pinned;
	} cases[] = {
		{ "harbour", building(iso, LOOK_HARBOUR, 4), "f92d625fadc79a030562d3112d289beded95d275" },
		{ "air stop", building(iso, LOOK_AIR_STOP, 2), "858c6f6af8e1b38e7c974bdbd907860f0ea5276f" },
		{ "ferry", vehicle_pictures(iso, LOOK_FERRY, false), "862c6d73a1fa883d02eaabe8aca6d472515122d3" },
		{ "aircraft", vehicle_pictures(iso, LOOK_AIRCRAFT, false), "372172c32bb64dd8971c560f75d536a863a9bad0" },
		{ "taxiway", way(iso, LOOK_TAXIWAY), "34d4887228800f86c7f0ea27f02439c8e8afc669" },
		{ "runway", way(iso, LOOK_RUNWAY), "4c043f42646c770b244014bac4d98faf2ed4eb9b" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// An empty list would pass the height loop below without a single check. The assertion
		// also leaves the test at once, so the cases after a failing one do not run.
		ASSERT_FALSE(c.images.empty());
		for(const rle_image_t &img : c.images) {
			EXPECT_GT(img.h, 0) << "every picture shows something";
		}
		// A mismatch is reported under the case's name through the trace, and the loop goes on to
		// the next picture set.
		EXPECT_EQ(digest(c.images), c.pinned);
	}
}
