// The password window: the hash of a password, unlocking and setting
// passwords on one machine, the pending state of a network unlock,
// renaming, and that the typed password does not stay in memory.

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include <cstring>
#include <string>

#include "company_windows_fixture.h"
#include "gui/password_frame.h"
#include "player/kelplay.h"

namespace {

// Types into the password window of a company and checks the lock, the stored hash and the name
// that result. A test first brings the company into a known state with lock_with() or unlock(),
// then opens the window through the window services and sends keys and clicks, where key 13 is
// Return. Passwords are compared as 20-byte hashes, the form in which the company keeps them. The
// window is found under wmagic_password plus the player number, so each company has a number of
// its own.
class PasswordFrame : public company_windows_test_t
{
protected:
	static void hash_of(const char *text, player_t::pwd_hash_t &hash) { password_frame_t::hash_password(text, hash); }

	// Leaves the company locked with no unlock pending, even for an empty password. The first
	// argument of unlock() says whether the company is open, the second whether an unlock is
	// pending.
	void lock_with(player_t *p, const char *password)
	{
		player_t::pwd_hash_t hash;
		hash_of(password, hash);
		p->set_password_hash(hash);
		p->unlock(false, false);
	}

	// Gives null when no window, or one of another type, stands under the company's number;
	// callers check this before they use it.
	password_frame_t *open_password(player_t *p)
	{
		window_services().open_password_window(p);
		return dynamic_cast<password_frame_t *>(win_get_magic((ptrdiff_t)wmagic_password + p->get_player_nr()));
	}

	bool is_open(player_t *p) { return win_get_magic((ptrdiff_t)wmagic_password + p->get_player_nr()) != nullptr; }

	// Looks at all n bytes and does not stop at a zero, so remains behind a string's end are found
	// too.
	static bool all_zero(const void *p, size_t n)
	{
		const unsigned char *b = static_cast<const unsigned char *>(p);
		for(size_t i = 0; i < n; i++) {
			if(b[i]) {
				return false;
			}
		}
		return true;
	}
};

} // namespace


TEST_F(PasswordFrame, TheHashIsTheDigestOfThePasswordAndZeroForNone)
{
	// the digest in the form the game keeps it: each word's bytes reversed
	const uint8 abc[20] = { 0x36, 0x3e, 0x99, 0xa9, 0x6a, 0x81, 0x06, 0x47, 0x71, 0x25,
	                        0x3e, 0xba, 0x6c, 0xc2, 0x50, 0x78, 0x9d, 0xd8, 0xd0, 0x9c };
	player_t::pwd_hash_t hash;
	hash_of("abc", hash);
	EXPECT_EQ(memcmp(hash, abc, 20), 0);
	// The buffer still holds the digest of "abc", so the zeros have to be written by this call.
	hash_of("", hash);
	EXPECT_TRUE(all_zero(hash, 20));
}


TEST_F(PasswordFrame, ReturnUnlocksOrSetsThePasswordOnOneMachine)
{
	// `stored` and `locked` describe the company before Return, the last two fields after it.
	// `new_password` is the password it then has, even where nothing changed, as in the row with
	// the wrong password.
	struct row_t { const char *name; const char *stored; bool locked; const char *typed; bool locked_after; const char *new_password; };
	const row_t rows[] = {
		{ "empty password of an unlocked company", "old", false, "", false, "" },
		{ "new password of an unlocked company", "", false, "fresh", false, "fresh" },
		{ "wrong password", "right", true, "wrong", true, "right" },
		{ "right password", "right", true, "right", false, "right" },
	};
	for(const row_t &r : rows) {
		lock_with(other, r.stored);
		// lock_with() always locks, so the row's own state is set after it. Both are set for every
		// row because the company is carried over from the row before.
		other->unlock(!r.locked, false);
		password_frame_t *win = open_password(other);
		ASSERT_NE(win, nullptr) << r.name;
		EXPECT_EQ(win->get_name_input() != nullptr, !r.locked) << r.name;
		type(r.typed);
		key(13);
		// Return closes the window even when the password was wrong.
		EXPECT_FALSE(is_open(other)) << r.name;
		EXPECT_EQ(other->is_locked(), r.locked_after) << r.name;
		player_t::pwd_hash_t want;
		hash_of(r.new_password, want);
		EXPECT_EQ(memcmp(other->get_password_hash(), want, 20), 0) << r.name;
		// The world keeps the hash of what was typed, whether it fitted or not. In the row "wrong
		// password" it holds the hash of "wrong" while the company keeps that of "right".
		player_t::pwd_hash_t typed;
		hash_of(r.typed, typed);
		EXPECT_EQ(memcmp(world().get_player_password_hash(3), typed, 20), 0) << r.name;
	}
}


TEST_F(PasswordFrame, TheUnlockedPublicServiceReplacesALockedCompanysPassword)
{
	lock_with(other, "right");
	world().get_public_player()->unlock(true, false);
	world().switch_active_player(1, true);
	ASSERT_TRUE(world().get_active_player()->is_public_service());
	password_frame_t *win = open_password(other);
	ASSERT_NE(win, nullptr);
	// The name field is offered although the company is locked, unlike for the locked rows of the
	// test above.
	EXPECT_NE(win->get_name_input(), nullptr);
	type("other");
	key(13);
	EXPECT_FALSE(other->is_locked());
	player_t::pwd_hash_t want;
	hash_of("other", want);
	EXPECT_EQ(memcmp(other->get_password_hash(), want, 20), 0);
}


TEST_F(PasswordFrame, WhileAnUnlockIsPendingReturnDoesNothing)
{
	lock_with(other, "right");
	// Still locked, but now with an unlock pending. The password typed below is the right one, so
	// only the pending state can hold Return back.
	other->unlock(false, true);
	password_frame_t *win = open_password(other);
	ASSERT_NE(win, nullptr);
	type("right");
	key(13);
	EXPECT_TRUE(is_open(other));
	EXPECT_TRUE(other->is_locked());
	EXPECT_TRUE(other->is_unlock_pending());
}


TEST_F(PasswordFrame, LeavingTheNameFieldRenamesAndTheTypedPasswordIsWiped)
{
	password_frame_t *win = open_password(company);
	ASSERT_NE(win, nullptr);
	ASSERT_NE(win->get_name_input(), nullptr);
	// a password typed and left without Return is taken, then wiped
	type("secret");
	// The click moves the focus off the password field, and leaving the field is what takes the
	// password here.
	click(win, *win->get_name_input());
	EXPECT_TRUE(all_zero(win->get_password_buffer(), 256));
	player_t::pwd_hash_t want;
	hash_of("secret", want);
	EXPECT_EQ(memcmp(company->get_password_hash(), want, 20), 0);

	// Ctrl+A, which arrives as code 1, selects the old name so that the typed one replaces it.
	key(1, KEY_MOD_CTRL);
	type("Acme Haulage");
	click(win, win->get_password_input());
	EXPECT_TRUE(is_open(company));
	EXPECT_STREQ(company->get_name(), "Acme Haulage");
}


TEST_F(PasswordFrame, ThePictureIsPinned)
{
	// A fixed name keeps the pinned picture independent of the company's default name.
	company->set_name("Acme");
	password_frame_t *win = open_password(company);
	ASSERT_NE(win, nullptr);
	type("abc");
	EXPECT_EQ(picture_of(win, "password.bmp"), 3437730601u);
}

#endif
