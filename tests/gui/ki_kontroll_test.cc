// The company list: the kind selector and the create checkbox of an empty
// slot, a company that goes while the list is open, the bankruptcy text,
// the kinds a locked public service offers in a network game, and the
// password request when switching to a locked company.

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "company_windows_fixture.h"
#include "dataobj/loadsave.h"
#include "support/tempdir.h"
#include "gui/ki_kontroll.h"
#include "keltool.h"
#include "network/network.h"
#include "network/network_cmd_ingame.h"
#include "network/network_packet.h"
#include "network/network_socket_list.h"
#include "player/kelplay.h"

namespace {

// Two of the tests turn on env_t::networkmode, and one of them also registers a client socket, so
// this fixture shuts the network down before and after each test.
class KiKontroll : public company_windows_test_t
{
protected:
	void SetUp() override
	{
		company_windows_test_t::SetUp();
		network_core_shutdown();
	}

	void TearDown() override
	{
		// The network goes down before the base class takes away its own state, the reverse of the
		// order in SetUp.
		network_core_shutdown();
		env_t::server = 0;
		company_windows_test_t::TearDown();
	}

	// Opens the list the way the dialog tool does, at a fixed place that two tests compare later.
	// The window is then looked up by its magic number, and the cast gives null when it is not
	// there. A gtest ASSERT cannot be used in a function that returns a value, so each caller
	// asserts on the pointer itself.
	ki_kontroll_t *open_list()
	{
		EXPECT_TRUE(gui.open_dialog_window(DIALOG_PLAYERS, company, (ptrdiff_t)wmagic_player_list, scr_coord(272, 160)));
		return dynamic_cast<ki_kontroll_t *>(win_get_magic((ptrdiff_t)wmagic_player_list));
	}

	static std::string balance(const ki_kontroll_t *l, int i)
	{
		// The label can hold a null text pointer, and building a std::string from null is
		// undefined, so null is turned into an empty string.
		const char *t = l->balance(i).get_text_pointer();
		return t ? t : "";
	}

	static void choose(ki_kontroll_t *list, int slot, int kind)
	{
		// Setting the selection and telling the listeners are two steps: the second hands the same
		// index to the window, which then reacts as to a choice by the user.
		list->kind_selector(slot).set_selection(kind);
		list->kind_selector(slot).notify_listeners(value_t(kind));
	}
};

} // namespace


TEST_F(KiKontroll, AnEmptySlotOffersTheCreateCheckboxOnlyForAKind)
{
	ki_kontroll_t *list = open_list();
	ASSERT_NE(list, nullptr);
	EXPECT_EQ(win_get_pos(list), scr_coord(272, 160));
	EXPECT_EQ(list->get_rdwr_id(), (uint32)wmagic_player_list);
	ASSERT_EQ(world().get_player(5), nullptr);
	// A slot shows either the kind selector or the name button. Slot 5 has no company, so it must
	// be the selector.
	EXPECT_TRUE(list->is_shown(&list->kind_selector(5)));
	EXPECT_FALSE(list->is_shown(&list->name_button(5)));
	EXPECT_EQ(list->kind_selector(5).count_elements(), 5u);
	struct row_t { int kind; bool checkbox; uint8 stored; };
	// The rows run on one slot, each starting from the state the last one left. Going 1, 0, 3, 0
	// makes the checkbox appear and vanish twice, so a checkbox that merely stays visible would
	// fail at the second row.
	const row_t rows[] = { { 1, true, 1 }, { 0, false, 0 }, { 3, true, 3 }, { 0, false, 0 } };
	for(const row_t &r : rows) {
		choose(list, 5, r.kind);
		EXPECT_EQ(list->is_shown(&list->active_checkbox(5)), r.checkbox) << r.kind;
		// The chosen kind reaches the settings at once, while the slot still has no company.
		EXPECT_EQ(world().get_settings().get_player_type(5), r.stored) << r.kind;
	}
	// a human company created through the checkbox shows its name
	choose(list, 5, 1);
	click(list, list->active_checkbox(5));
	ASSERT_NE(world().get_player(5), nullptr);
	// The click creates the company in the world. The row is refreshed before its widgets are
	// checked.
	list->update_data();
	EXPECT_TRUE(list->is_shown(&list->name_button(5)));
	EXPECT_FALSE(list->is_shown(&list->kind_selector(5)));
	EXPECT_TRUE(list->lock_button(5).enabled);
	// the company of a human has no AI switch
	EXPECT_FALSE(list->is_shown(&list->active_checkbox(5)));
}


TEST_F(KiKontroll, ACompanyThatGoesShowsTheKindSelectorAgain)
{
	ki_kontroll_t *list = open_list();
	ASSERT_NE(list, nullptr);
	EXPECT_TRUE(list->is_shown(&list->name_button(3)));
	EXPECT_TRUE(list->is_shown(&list->switch_button(3)));
	EXPECT_FALSE(list->is_shown(&list->kind_selector(3)));
	world().remove_player(3);
	// The removal is announced through the window services, not by a call on the list, so this
	// also covers the route by which an open list hears of it.
	window_services().update_company_list();
	EXPECT_FALSE(list->is_shown(&list->name_button(3)));
	EXPECT_FALSE(list->is_shown(&list->switch_button(3)));
	EXPECT_TRUE(list->is_shown(&list->kind_selector(3)));
	draw(list);
	EXPECT_EQ(balance(list, 3), "");
}


TEST_F(KiKontroll, OnlyACompanyWithoutFreePlayShowsBankruptcy)
{
	player_t *pub = world().get_public_player();
	// Both companies get the same debt, so a difference between their rows can come from nothing
	// but the company itself.
	for(player_t *p : { pub, other }) {
		p->get_finance()->set_account_balance(-500000);
		p->get_finance()->calc_finance_history();
	}
	ki_kontroll_t *list = open_list();
	ASSERT_NE(list, nullptr);
	struct row_t { bool freeplay; bool public_bankrupt; bool other_bankrupt; };
	// Without free play slot 3 is bankrupt and the public service in slot 1 is not; with free play
	// neither is. The draw after each change comes before the texts are read.
	for(const row_t &r : { row_t{ false, false, true }, row_t{ true, false, false } }) {
		world().get_settings().set_freeplay(r.freeplay);
		draw(list);
		EXPECT_EQ(balance(list, 1) == "Company bankrupt", r.public_bankrupt) << r.freeplay;
		EXPECT_EQ(balance(list, 3) == "Company bankrupt", r.other_bankrupt) << r.freeplay;
		// The colour is the same in both passes: with free play the text turns back into an
		// amount, but the debt remains.
		EXPECT_EQ(list->balance(3).get_color(), gui_theme_t::gui_color_text_minus);
		EXPECT_TRUE(list->freeplay_checkbox().pressed == r.freeplay);
	}
	// the public service's balance is an amount in the minus colour
	EXPECT_NE(balance(list, 1).find("5,000"), std::string::npos) << balance(list, 1);
}


// Cut texts end on a whole character: the balance keeps at most 31 bytes
// and the finances' warning line at most 63.
TEST_F(KiKontroll, LongTranslationsAreCutBetweenCharacters)
{
	// Forty characters of two bytes make 80 bytes, more than either limit. A plain cut at 31 bytes
	// would split the 16th character, so 15 whole ones, 30 bytes, remain. At 63 bytes it would
	// split the 32nd, which leaves 31 characters or 62 bytes.
	std::string long_text;
	for(int i = 0; i < 40; i++) {
		long_text += "\xC3\xBC";
	}
	use_english("Company bankrupt\n" + long_text + "\n");
	other->get_finance()->set_account_balance(-500000);
	other->get_finance()->calc_finance_history();
	ki_kontroll_t *list = open_list();
	ASSERT_NE(list, nullptr);
	draw(list);
	EXPECT_EQ(balance(list, 3), long_text.substr(0, 30));
	money_frame_t *finances = open(new money_frame_t(other), (ptrdiff_t)wmagic_finances + 3);
	draw(finances);
	EXPECT_EQ(std::string(finances->get_warning().get_text_pointer()), long_text.substr(0, 62));
	use_english("");
}


TEST_F(KiKontroll, ALockedPublicServiceLimitsTheKindsInANetworkGame)
{
	env_t::networkmode = true;
	player_t *pub = world().get_public_player();
	// With false as its first argument unlock locks the company; the same call with true opens it
	// again further down.
	pub->unlock(false, false);
	ki_kontroll_t *list = open_list();
	ASSERT_NE(list, nullptr);
	ASSERT_EQ(list->kind_selector(6).count_elements(), 2u);
	EXPECT_STREQ(list->kind_selector(6).get_element(0)->get_text(), "slot empty");
	EXPECT_STREQ(list->kind_selector(6).get_element(1)->get_text(), "Manual (Human)");
	pub->unlock(true, false);
	// The selector is refilled on update_data. Going from two entries to five and back shows that
	// entries are added and also taken away.
	list->update_data();
	EXPECT_EQ(list->kind_selector(6).count_elements(), 5u);
	pub->unlock(false, false);
	list->update_data();
	EXPECT_EQ(list->kind_selector(6).count_elements(), 2u);
}


TEST_F(KiKontroll, SwitchingFromThePublicServiceToALockedCompanyAsksTheServer)
{
	// A connected pair of local sockets gives the socket list a real descriptor without any
	// network. The list gets fds[0]; the test keeps fds[1] and closes it at the end.
	int fds[2];
	ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
	env_t::networkmode = true;
	socket_list_t::add_client(fds[0]);
	// The test plays a client, and entry 0 of the socket list is its connection to the server. Its
	// send queue is read further down.
	socket_list_t::change_state(0, socket_info_t::playing);
	player_t *pub = world().get_public_player();
	// The public service is unlocked and made the active company first, since the switch is to
	// start from there.
	pub->unlock(true, false);
	world().switch_active_player(1, true);
	player_t::pwd_hash_t hash = { 7 };
	other->set_password_hash(hash);
	other->unlock(false, false);

	ki_kontroll_t *list = open_list();
	ASSERT_NE(list, nullptr);
	click(list, list->switch_button(3));
	// The switch happens locally without waiting, but the company stays locked and its unlocking
	// is marked as pending until an answer comes.
	EXPECT_EQ(world().get_active_player(), other);
	EXPECT_TRUE(other->is_locked());
	EXPECT_TRUE(other->is_unlock_pending());
	draw(list);
	EXPECT_EQ(list->lock_button(3).background_color, specialcolormap_all_day[171]);

	socket_info_t &server = socket_list_t::get_client(0);
	ASSERT_EQ(server.send_queue.get_count(), 1u);
	packet_t *sent = server.send_queue.front();
	// The queued packet has its header completed, and its bytes are then copied into a fresh
	// packet and read by the normal parser. The checks therefore cover what goes over the wire,
	// not the object that was sent.
	sent->finish_header();
	packet_t *in = new packet_t(fds[0]);
	in->set_received(sent->get_data(), sent->get_size());
	std::unique_ptr<network_command_t> cmd(network_command_t::read_from_packet(in));
	auto *auth = dynamic_cast<nwc_auth_player_t *>(cmd.get());
	ASSERT_NE(auth, nullptr);
	EXPECT_EQ(auth->get_player_nr(), 3);
	EXPECT_EQ(auth->get_unlock(), 0);
	const uint8 zero[20] = {};
	EXPECT_EQ(memcmp(auth->get_hash(), zero, 20), 0);
	// no second request while the answer is awaited
	click(list, list->lock_button(3));
	// Password windows are numbered by company, so the one for slot 3 has the magic number plus 3.
	// None may open while the request is pending.
	EXPECT_EQ(win_get_magic((ptrdiff_t)wmagic_password + 3), nullptr);
	network_core_shutdown();
	close(fds[1]);
}


TEST_F(KiKontroll, TheListComesBackFromItsRecord)
{
	temp_dir_t dir;
	ASSERT_NE(open_list(), nullptr);
	const std::string path = dir.path() + "/windows.sve";
	{
		loadsave_t out;
		ASSERT_TRUE(out.wr_open(path.c_str(), loadsave_t::binary, "test/", "0.120.7"));
		rdwr_all_win(&out);
		EXPECT_EQ(out.close(), nullptr);
	}
	// Every window is closed before loading, so the one found afterwards must come from the
	// record.
	destroy_all_win(true);
	loadsave_t in;
	ASSERT_TRUE(in.rd_open(path.c_str()));
	EXPECT_TRUE(rdwr_all_win(&in));
	in.close();
	auto *back = dynamic_cast<ki_kontroll_t *>(win_get_magic((ptrdiff_t)wmagic_player_list));
	ASSERT_NE(back, nullptr);
	EXPECT_EQ(win_get_pos(back), scr_coord(272, 160));
	EXPECT_TRUE(back->is_shown(&back->name_button(3)));
}


TEST_F(KiKontroll, ThePictureIsPinned)
{
	company->set_name("Acme");
	other->set_name("Birch Freight");
	ki_kontroll_t *list = open_list();
	ASSERT_NE(list, nullptr);
	// An empty slot with a chosen kind belongs in the picture too. The company names above are set
	// because they are drawn as well.
	choose(list, 6, 2);
	win_set_pos(list, 10, 10);
	// The number is a checksum of the drawn picture, so a wanted change in the look needs a new
	// value here.
	EXPECT_EQ(picture_of(list, "player_list.bmp"), 996268805u);
}

#endif
