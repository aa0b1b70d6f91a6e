// The records of the convoy window and the convoy details window in the
// windows' section of a savegame: size, curves, freight order, chart and
// scroll positions come back; a record of an old version or of a convoy
// that is gone restores nothing and says so in the log.

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include <string>

#include "convoi_windows_fixture.h"
#include "dataobj/loadsave.h"
#include "gui/convoi_detail.h"
#include "gui/convoi_info.h"
#include "support/window_records.h"
#include "support/log_capture.h"
#include "support/tempdir.h"

namespace {

// A test saves its windows with save and reads them back with load. What it finds afterwards must
// have come from the file, because load closes the windows that were open.
class ConvoiWindowsRecord : public convoi_windows_test_t
{
protected:
	temp_dir_t dir;

	// The version string decides the layout of the record, so a test can write a file as an older
	// game would have left it. The file name is fixed within the test's directory.
	std::string save(const char *version)
	{
		const std::string path = dir.path() + "/windows.sve";
		write_window_records(path, loadsave_t::binary, version);
		return path;
	}

	bool load(const std::string &path)
	{
		// A window left open would answer the later lookup by magic number in place of a restored
		// one.
		destroy_all_win(true);
		return read_window_records(path);
	}
};

} // namespace


TEST_F(ConvoiWindowsRecord, BothWindowsComeBackAsTheyWere)
{
	const convoihandle_t cnv = convoy("Bus", { "Bus", "Trailer", "Bus", "Trailer", "Bus" });
	// Differs from the 0 set after saving, so a 3 found at the end came out of the record.
	env_t::default_sortmode = 3;
	convoi_info_t *info = open(new convoi_info_t(cnv), (ptrdiff_t)wmagic_convoy_info + cnv.get_id(), scr_coord(30, 50));
	click(info, info->get_button_chart());
	click(info, info->get_chart_button(1));
	click(info, info->get_chart_button(7));
	// The window grows by 40 and 30 so its size is not the one it opened with. The size is then
	// read back from the window, so the comparison holds whatever size it settled on.
	info->set_windowsize(scr_size((sint16)(info->get_windowsize().w + 40), (sint16)(info->get_windowsize().h + 30)));
	const scr_size info_size = info->get_windowsize();

	convoi_detail_t *detail = open(new convoi_detail_t(cnv), (ptrdiff_t)wmagic_convoy_detail + cnv.get_id(), scr_coord(300, 60));
	detail->set_windowsize(scr_size(detail->get_windowsize().w, 160));
	const scr_size detail_size = detail->get_windowsize();

	const std::string path = save("0.120.7");
	env_t::default_sortmode = 0;
	ASSERT_TRUE(load(path));

	auto *info_back = dynamic_cast<convoi_info_t *>(win_get_magic((ptrdiff_t)wmagic_convoy_info + cnv.get_id()));
	ASSERT_NE(info_back, nullptr);
	EXPECT_EQ(win_get_pos(info_back), scr_coord(30, 50));
	EXPECT_EQ(env_t::default_sortmode, 3);
	EXPECT_TRUE(info_back->get_button_chart().pressed);
	EXPECT_TRUE(info_back->get_chart().is_visible());
	for(int i = 0; i < convoi_info_t::CURVES; i++) {
		EXPECT_EQ(info_back->get_chart_button(i).pressed, i == 1 || i == 7) << i;
	}
	// the saved height less 170, then the chart part on top
	EXPECT_EQ(info_back->get_windowsize().w, info_size.w);
	// A window saved 400 high comes back 230 high plus the height of the chart part and one line
	// of the large font.
	EXPECT_EQ(info_back->get_windowsize().h,
		info_size.h - 170 + info_back->get_statistics_height() + large_font_total_height);

	auto *detail_back = dynamic_cast<convoi_detail_t *>(win_get_magic((ptrdiff_t)wmagic_convoy_detail + cnv.get_id()));
	ASSERT_NE(detail_back, nullptr);
	EXPECT_EQ(win_get_pos(detail_back), scr_coord(300, 60));
	EXPECT_EQ(detail_back->get_windowsize(), detail_size);
	EXPECT_EQ(detail_back->get_convoy(), cnv);
	// Looks up the bare base number, without a convoy id added to it.
	EXPECT_EQ(win_get_magic((ptrdiff_t)wmagic_convoy_info), nullptr) << "the placeholders are gone";
	EXPECT_EQ(win_get_magic((ptrdiff_t)wmagic_convoy_detail), nullptr);
}


TEST_F(ConvoiWindowsRecord, AnOldRecordOrAGoneConvoyRestoresNothingAndLogsIt)
{
	const struct { const char *name; const char *version; bool remove; } cases[] = {
		{ "version 112002", "0.112.2", false },
		{ "convoy gone", "0.120.7", true },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const convoihandle_t cnv = convoy("Bus", { "Bus" });
		// Kept as a number, because the convoy may be gone by the time the log text is built.
		const uint16 id = cnv.get_id();
		open(new convoi_info_t(cnv), (ptrdiff_t)wmagic_convoy_info + id);
		open(new convoi_detail_t(cnv), (ptrdiff_t)wmagic_convoy_detail + id, scr_coord(300, 40));
		const std::string path = save(c.version);
		// The windows show the convoy, so they close before it is destroyed. The second closing
		// inside load then finds nothing left.
		destroy_all_win(true);
		if(c.remove) {
			cnv->destroy();
		}
		log_capture_t log;
		// Reading still counts as successful when no window is restored.
		EXPECT_TRUE(load(path));
		EXPECT_EQ(win_get_open_count(), 0);
		// A gone convoy with id 5 is logged as (5), while the old record yields (0) although its
		// convoy exists.
		const int shown = c.remove ? id : 0;
		EXPECT_TRUE(log.contains("Could not restore convoi info window of (" + std::to_string(shown) + ")")) << log.text();
		EXPECT_TRUE(log.contains("Could not restore convoi detail window of (" + std::to_string(shown) + ")"));
		if(!c.remove) {
			cnv->destroy();
		}
	}
}

#endif
