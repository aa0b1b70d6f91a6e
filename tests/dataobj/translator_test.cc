/*
 * Runs the translator against real files: the tests write language, compatibility and name list
 * files into temporary program and user folders, load them, and compare the texts that come back
 * with the expected bytes. The translator, the environment and the record of missing keys are
 * global state, so the fixture points the environment at its own folders before a test and
 * restores it afterwards. A test first puts its files in place, then calls load(), and then
 * choose() where a certain language must be current. Both keep the stderr output in log, where the
 * messages are looked up. The last test needs no folders and calls recode() directly.
 */
#include "dataobj/translator.h"
#include "dataobj/translator_missing.h"

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "support/tempdir.h"

namespace {

// A program folder and a user folder in temporary directories, with the
// user environment pointing at them; the working directory, the log level
// and the environment are put back afterwards.
class TranslatorTest : public testing::Test
{
protected:
	temp_dir_t program;
	temp_dir_t user;
	// env_t::user_dir is only a pointer and is set to this string's buffer, so the string has to
	// be a member and must not change until TearDown() has put the old pointer back.
	std::string user_dir;
	// Holds the output of the latest load() or choose() only; the next one overwrites it.
	std::string log;

	char old_cwd[PATH_MAX];
	// env_t::program_dir is an array that SetUp() overwrites in place, so its bytes are copied;
	// for user_dir below, keeping the old pointer is enough.
	char old_program_dir[sizeof(env_t::program_dir)];
	const char *old_user_dir = nullptr;
	uint8 old_level = 0;
	uint8 old_show_month = 0;

	void SetUp() override
	{
		ASSERT_NE(getcwd(old_cwd, sizeof(old_cwd)), nullptr);
		memcpy(old_program_dir, env_t::program_dir, sizeof(old_program_dir));
		old_user_dir = env_t::user_dir;
		old_level = env_t::verbose_debug;
		old_show_month = env_t::show_month;

		// The folder gets a closing slash here, as the user folder does below.
		snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s/", program.path().c_str());
		user_dir = user.path() + "/";
		env_t::user_dir = user_dir.c_str();
		// The messages the tests look for are logged at this level, while the line for a missing
		// key needs level 4, which the test for it sets itself.
		env_t::verbose_debug = 3;
	}

	// Runs before the members are destroyed, so the environment no longer points into user_dir
	// when that string is freed.
	void TearDown() override
	{
		EXPECT_EQ(chdir(old_cwd), 0);
		memcpy(env_t::program_dir, old_program_dir, sizeof(old_program_dir));
		env_t::user_dir = old_user_dir;
		env_t::verbose_debug = old_level;
		env_t::show_month = old_show_month;
	}

	// Writes a file below a folder, creating the folders on the way.
	static void put(const temp_dir_t &dir, const std::string &name, const std::string &content)
	{
		// Folders that exist already are no error, so several files can go into the same one.
		std::filesystem::create_directories(std::filesystem::path(dir.file(name)).parent_path());
		// A failed assertion leaves only this helper: the test is marked as failed, but its body
		// goes on.
		ASSERT_TRUE(dir.write(name, content)) << name;
	}

	void put_program(const std::string &name, const std::string &content) { put(program, name, content); }

	// A UTF-8 language file with its name and pairs.
	static std::string utf8_file(const std::string &name, const std::string &pairs)
	{
		// The two bytes are the paragraph sign in UTF-8, which marks the file as UTF-8. The pairs
		// are alternating key and text lines, each with its line break; with no pairs the name
		// line alone still makes a language.
		return "\xC2\xA7" + name + "\n" + pairs;
	}

	// Loads everything with the pakset "pak/", keeping what was logged.
	bool load()
	{
		// Googletest allows one stderr capture at a time, so load() and choose() must not be
		// called while a test captures by itself.
		testing::internal::CaptureStderr();
		const bool ok = translator::load("pak/");
		log = testing::internal::GetCapturedStderr();
		return ok;
	}

	// Takes a language code, which may be null; tests that need the overload with an index call
	// the translator directly.
	void choose(const char *code)
	{
		testing::internal::CaptureStderr();
		translator::set_language(code);
		log = testing::internal::GetCapturedStderr();
	}

	const translator::lang_info *lang(const char *code)
	{
		// An unknown code gives a negative index, which must not reach the table; the caller gets
		// null instead.
		const int n = translator::get_language(code);
		return n < 0 ? nullptr : &translator::get_langs()[n];
	}
};


// The three file marks and the single-byte files with their font line: the
// name starts after the mark, and every translation ends up in UTF-8.
TEST_F(TranslatorTest, BaseFileKinds)
{
	struct {
		const char *what;
		// Some literals are split after a hex escape because the escape takes in every hex digit
		// that follows: in "Fran\xE7" "ais" the a would otherwise become part of the number.
		std::string content;
		const char *name;         // expected, in UTF-8
		// In the Latin-1 case the pairs have to start at the font line. Counted from the second
		// line, "old header" would pair with PROP_FONT_FILE and prop.fnt with Key, and the text of
		// Key would be lost. The Danish file has no font line, so only its name is read.
		const char *translation;  // of "Key", in UTF-8; null: not translated
		// Follows from the font's name: with prop-latin2.fnt the bytes B3 and B1 become the Polish
		// letters C5 82 and C4 85, where Latin-1 would give a superscript three and a plus-minus
		// sign.
		bool latin2;
		bool no_paragraph_error;
	} cases[] = {
		{ "mark and paragraph", "\xEF\xBB\xBF\xC2\xA7" "Deutsch\nKey\nSchl\xC3\xBCssel\n", "Deutsch", "Schl\xC3\xBCssel", false, false },
		{ "mark and a letter", "\xEF\xBB\xBF" "Deutsch\nKey\nSchl\xC3\xBCssel\n", "Deutsch", "Schl\xC3\xBCssel", false, true },
		{ "paragraph alone", "\xC2\xA7" "Deutsch\r\nKey\r\nSchl\xC3\xBCssel\r\n", "Deutsch", "Schl\xC3\xBCssel", false, false },
		{ "Latin-1", "Fran\xE7" "ais\nold header\nPROP_FONT_FILE\nprop.fnt\nKey\nCl\xE9\n", "Fran\xC3\xA7" "ais", "Cl\xC3\xA9", false, false },
		{ "Latin-2", "Polski\nPROP_FONT_FILE\nprop-latin2.fnt\nKey\nKlucz \xB3\xB1" "ka\n", "Polski", "Klucz \xC5\x82\xC4\x85" "ka", true, false },
		{ "single-byte without font line", "Dansk\nKey\nN\xF8gle\n", "Dansk", nullptr, false, false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// Each case starts with an empty text folder, so xx is the one language loaded;
		// put_program() creates the folder again.
		std::filesystem::remove_all(program.file("text"));
		put_program("text/xx.tab", c.content);
		ASSERT_TRUE(load());
		const translator::lang_info *l = lang("xx");
		ASSERT_NE(l, nullptr);
		EXPECT_STREQ(l->name.c_str(), c.name);
		EXPECT_EQ(l->is_latin2_based, c.latin2);
		EXPECT_STREQ(l->translate("Key"), c.translation ? c.translation : "Key");
		// Compares presence with expectation, so the cases without the error also check that it is
		// not logged.
		EXPECT_EQ(log.find("file is UTF-8 but has no paragraph") != std::string::npos, c.no_paragraph_error) << log;
	}
}


// The font line of a single-byte file always names the same font.
TEST_F(TranslatorTest, SingleByteFontIsFixed)
{
	// The file asks for prop-latin2.fnt and still gets cyr.bdf, while the font in the UTF-8 file
	// comes back as written.
	put_program("text/cs.tab", "Cesky\nPROP_FONT_FILE\nprop-latin2.fnt\n");
	put_program("text/de.tab", utf8_file("Deutsch", "PROP_FONT_FILE\nde.bdf\n"));
	ASSERT_TRUE(load());
	EXPECT_STREQ(lang("cs")->translate("PROP_FONT_FILE"), "cyr.bdf");
	EXPECT_STREQ(lang("de")->translate("PROP_FONT_FILE"), "de.bdf");
}


// What happens to the pairs of a file on their way into the table.
TEST_F(TranslatorTest, PairsOfAFile)
{
	put_program("text/en.tab", utf8_file("English", ""));
	// The comment takes up one line and not two, so the pairs after it stay aligned. The double
	// backslash is a single one in the file: "Zwei\nZeilen" arrives there as backslash and n, and
	// "Ende" ends in a lone backslash; both become line breaks. The last key has no text line.
	put_program("text/de.tab", utf8_file("Deutsch",
		"# a comment; the next line is a key again\n"
		"Same\n"
		"Same\n"
		"Two lines\n"
		"Zwei\\nZeilen\n"
		"Trailing\n"
		"Ende\\\n"
		"Control\n"
		"A\tB\x01" "C\n"
		"%i cars\n"
		"%s Autos\n"
		"%d trains\n"
		"%d Z\xC3\xBCge\n"
		"Z\xC3\xBCrich\n"
		"Zurigo\n"
		"Later\n"
		"first\n"
		"Later\n"
		"second\n"
		"0center\n"
		"%s Mitte %s\n"
		"1center\n"
		"%s Mitte %\n"
		"Unpaired\n"));
	ASSERT_TRUE(load());
	const int de = translator::get_language("de");
	ASSERT_GE(de, 0);
	struct {
		const char *key;
		// Equal to the key where no text is stored, since translate() then hands back the key. "%s
		// Mitte %" is such a case because it ends in an incomplete conversion.
		const char *expected;
	} cases[] = {
		{ "Same", "Same" },                       // equal pair not stored
		{ "# a comment; the next line is a key again", "# a comment; the next line is a key again" },
		{ "Two lines", "Zwei\nZeilen" },
		{ "Trailing", "Ende\n" },
		{ "Control", "ABC" },
		{ "%i cars", "%i cars" },                 // argument types differ: dropped
		{ "%d trains", "%d Z\xC3\xBCge" },
		{ "Z\xFCrich", "Zurigo" },                // keys are single-byte
		{ "Later", "second" },
		// A key without conversions may carry a pattern its caller checks;
		// a broken format is still dropped.
		{ "0center", "%s Mitte %s" },
		{ "1center", "1center" },
		{ "Unpaired", "Unpaired" },
		{ "Unknown key", "Unknown key" },
	};
	for(const auto &c : cases) {
		// The language is passed explicitly, because after loading English is the current one.
		EXPECT_STREQ(translator::translate(c.key, de), c.expected) << c.key;
	}
	const char *empty = "";
	// Compares addresses, not contents: the very pointer passed in has to come back.
	EXPECT_EQ(translator::translate(empty, de), empty);
	EXPECT_STREQ(translator::translate(nullptr, de), "(null)");
}


TEST_F(TranslatorTest, EnglishIsCurrentAfterLoading)
{
	// The German pair must not show through: "Yes" has no text in the English file and stays as it
	// is.
	put_program("text/de.tab", utf8_file("Deutsch", "Yes\nJa\n"));
	put_program("text/en_gb.tab", utf8_file("English", "Colour\nColour (GB)\n"));
	ASSERT_TRUE(load());
	ASSERT_NE(translator::get_lang(), nullptr);
	// The iso is the file name without its extension and the base is the part before the
	// underscore, so en_gb counts as English.
	EXPECT_STREQ(translator::get_lang()->iso.c_str(), "en_gb");
	EXPECT_STREQ(translator::get_lang()->iso_base.c_str(), "en");
	EXPECT_STREQ(translator::translate("Colour"), "Colour (GB)");
	EXPECT_STREQ(translator::translate("Yes"), "Yes");
}


// English made current by loading brings its name lists along, as choosing
// it would: the towns of a first start get names from the pakset's list.
TEST_F(TranslatorTest, EnglishMadeCurrentByLoadingHasItsNameLists)
{
	put_program("text/en.tab", utf8_file("English", ""));
	put_program("pak/text/citylist_en.txt", "Ashby\nBrook\n");
	ASSERT_TRUE(load());
	const auto &cities = translator::get_city_name_list();
	ASSERT_EQ(cities.get_count(), 2u);
	EXPECT_STREQ(cities[0].c_str(), "Ashby");
	EXPECT_STREQ(cities[1].c_str(), "Brook");
}


TEST_F(TranslatorTest, WithoutEnglishNoLanguageIsCurrent)
{
	put_program("text/de.tab", utf8_file("Deutsch", "Yes\nJa\n"));
	ASSERT_TRUE(load());
	EXPECT_EQ(translator::get_lang(), nullptr);
	// With no current language the index is -1, and translate() falls back to the key.
	EXPECT_EQ(translator::get_language(), -1);
	EXPECT_STREQ(translator::translate("Yes"), "Yes");
	EXPECT_STREQ(translator::translate(nullptr), "(null)");
}


TEST_F(TranslatorTest, NoBaseFileLoadsNothing)
{
	// A pakset's texts only add to a language that has a base file in the program's text folder;
	// alone they create none.
	put_program("pak/text/de.tab", utf8_file("Deutsch", "Yes\nJa\n"));
	EXPECT_FALSE(load());
	EXPECT_EQ(translator::get_language_count(), 0);
	EXPECT_EQ(translator::get_lang(), nullptr);
	EXPECT_STREQ(translator::translate("Yes"), "Yes");
}


TEST_F(TranslatorTest, AtMostFortyLanguages)
{
	// Writes l00.tab to l40.tab, one file more than the limit. The test does not assume which of
	// them is left out but works it out from the table below.
	for(int i = 0; i < 41; i++) {
		char name[32];
		snprintf(name, sizeof(name), "text/l%02d.tab", i);
		put_program(name, utf8_file("Language", ""));
	}
	ASSERT_TRUE(load());
	EXPECT_EQ(translator::get_language_count(), 40);
	EXPECT_NE(log.find("some languages were not loaded, limit reached"), std::string::npos) << log;
	// The one left out is the one whose iso was not loaded.
	std::string missing;
	for(int i = 0; i < 41; i++) {
		char iso[16];
		snprintf(iso, sizeof(iso), "l%02d", i);
		bool loaded = false;
		for(int n = 0; n < translator::get_language_count(); n++) {
			loaded |= strcmp(translator::get_langs()[n].iso.c_str(), iso) == 0;
		}
		if(!loaded) {
			EXPECT_TRUE(missing.empty()) << "more than one language missing";
			missing = iso;
		}
	}
	// The leading space makes the match start at the beginning of the file name.
	EXPECT_NE(log.find(" " + missing + ".tab not loaded"), std::string::npos) << log;
}


// Extra files of the pakset and of the user's addons add to the language
// whose iso base begins with the same two letters; compat.tab maps names.
TEST_F(TranslatorTest, PaksetTextsAndCompatibility)
{
	put_program("text/en.tab", utf8_file("English", ""));
	// The text for Train is replaced by the one in the pakset's file, while Yes, which no extra
	// file mentions, keeps its base text.
	put_program("text/de_at.tab", utf8_file("Deutsch", "Yes\nJa\nTrain\nZug\n"));
	// An extra file has no name line: the first key follows the paragraph sign directly.
	put_program("pak/text/de_extra.tab", "\xC2\xA7Road\nStra\xC3\x9F" "e\nTrain\nEisenbahn\n");
	put_program("pak/text/fr.tab", "Yes\nOui\n");
	// The user's additions lie below addons/ in a folder named like the pakset that load() passes.
	put(user, "addons/pak/text/de_more.tab", "Tram\nStra\xDF" "enbahn\n");
	// Pairs of old and new name. The comment between them is skipped without shifting the pairs,
	// so Steam still maps to Diesel.
	put_program("pak/compat.tab", "OldRoad\nNewRoad\n# retired\nSteam\nDiesel\n");
	put(user, "addons/pak/compat.tab", "OldTram\nNewTram\n");
	ASSERT_TRUE(load());

	const int de = translator::get_language("de");
	ASSERT_GE(de, 0);
	EXPECT_STREQ(translator::translate("Yes", de), "Ja");
	EXPECT_STREQ(translator::translate("Road", de), "Stra\xC3\x9F" "e");
	EXPECT_STREQ(translator::translate("Train", de), "Eisenbahn");
	// a single-byte extra file is read as Latin-1 and kept as UTF-8
	EXPECT_STREQ(translator::translate("Tram", de), "Stra\xC3\x9F" "enbahn");
	EXPECT_NE(log.find("no pak texts for language 'fr.tab'"), std::string::npos) << log;

	EXPECT_STREQ(translator::compatibility_name("OldRoad"), "NewRoad");
	EXPECT_STREQ(translator::compatibility_name("Steam"), "Diesel");
	// Names are looked up by the old name only, so a new name, like an unknown one, comes back
	// unchanged.
	EXPECT_STREQ(translator::compatibility_name("Diesel"), "Diesel");
	EXPECT_STREQ(translator::compatibility_name("OldTram"), "NewTram");
	EXPECT_STREQ(translator::compatibility_name("Other"), "Other");
	EXPECT_STREQ(translator::compatibility_name(nullptr), "(null)");
}


// The keys asked for that the current language lacks are recorded while the
// switch is on, and at debug level 4 each is logged once; a key its file
// gives unchanged is not missing, though translate() returns the key itself.
TEST_F(TranslatorTest, MissingKeysAreRecordedAndLoggedOnce)
{
	put_program("text/en.tab", utf8_file("English", "Help\nHelp\nOktober\nOctober\n"));
	put_program("text/de.tab", utf8_file("Deutsch", "Help\nHilfe\n"));
	ASSERT_TRUE(load());
	// The record is global and may hold keys from earlier tests.
	missing_texts_t::clear();
	translator::set_language("en");

	// off: nothing is kept
	translator::translate("Quit");
	EXPECT_TRUE(missing_texts_t::get_keys().empty());

	missing_texts_t::set_recording(true);
	const char *help = "Help";
	EXPECT_EQ(translator::translate(help), help);
	EXPECT_STREQ(translator::translate("Oktober"), "October");
	translator::translate("Quit");
	translator::translate("Quit");
	translator::translate("");
	translator::translate(nullptr);
	// choosing a language measures its "..." (which the test files lack)
	missing_texts_t::set_recording(false);
	translator::set_language("de");
	missing_texts_t::set_recording(true);
	translator::translate("Help");
	translator::translate("Oktober");
	// English lacks Quit, asked for twice but kept once, and German lacks Oktober; the empty and
	// the null key are not recorded. The list is sorted, so Oktober comes first although Quit was
	// asked for earlier. With true, each key carries the language that lacked it.
	EXPECT_EQ(missing_texts_t::get_keys(), (std::vector<std::string>{ "Oktober", "Quit" }));
	EXPECT_EQ(missing_texts_t::get_keys(true), (std::vector<std::string>{ "de: Oktober", "en: Quit" }));
	missing_texts_t::set_recording(false);
	missing_texts_t::clear();
	EXPECT_TRUE(missing_texts_t::get_keys().empty());

	// "-debug": one log line a key, with the switch off
	env_t::verbose_debug = 4;
	testing::internal::CaptureStderr();
	translator::translate("Bridge");
	translator::translate("Bridge");
	log = testing::internal::GetCapturedStderr();
	env_t::verbose_debug = 3;
	const std::string line = "no text for \"Bridge\" in language \"de\"";
	const size_t first = log.find(line);
	EXPECT_NE(first, std::string::npos) << log;
	// Searching on from just behind the first hit shows that the second request logged nothing.
	EXPECT_EQ(log.find(line, first + 1), std::string::npos) << log;
	missing_texts_t::clear();
}


TEST_F(TranslatorTest, ChoosingALanguage)
{
	put_program("text/en.tab", utf8_file("English", ""));
	put_program("text/pt_br.tab", utf8_file("Portugu\xC3\xAAs", "Yes\nSim\n"));
	ASSERT_TRUE(load());
	const int en = translator::get_language("en");

	choose("pt");
	ASSERT_EQ(translator::get_language(), translator::get_language("pt"));
	EXPECT_STREQ(translator::translate("Yes"), "Sim");
	// "pt" finds pt_br by its base: the environment gets the full iso, the settings' name language
	// only the base.
	EXPECT_STREQ(env_t::language_iso, "pt_br");
	EXPECT_STREQ(env_t::default_settings.get_name_language_iso(), "pt");
	EXPECT_NE(log.find("Portugu\xC3\xAAs, unicode 1"), std::string::npos) << log;

	// unknown or too short codes change nothing and say nothing
	for(const char *code : { "xx", "p", "", static_cast<const char *>(nullptr) }) {
		// nullptr has a type of its own, so without the cast the element type of the list could
		// not be deduced.
		choose(code);
		EXPECT_STREQ(translator::translate("Yes"), "Sim");
		EXPECT_EQ(log, "");
	}

	testing::internal::CaptureStderr();
	// Two languages are loaded, so 0 and 1 are valid and 2 is the first index past the end. Both
	// calls log an error and leave Portuguese current.
	translator::set_language(2);
	translator::set_language(-1);
	log = testing::internal::GetCapturedStderr();
	EXPECT_NE(log.find("Out of bounds : 2"), std::string::npos) << log;
	EXPECT_NE(log.find("Out of bounds : -1"), std::string::npos) << log;
	EXPECT_STREQ(translator::translate("Yes"), "Sim");

	translator::set_language(en);
	EXPECT_STREQ(translator::translate("Yes"), "Yes");
	// loading again leaves the environment's language code valid
	ASSERT_TRUE(load());
	EXPECT_STREQ(env_t::language_iso, "en");
	// An index out of range is no error here; the key comes back.
	EXPECT_STREQ(translator::translate("Yes", 99), "Yes");
}


TEST_F(TranslatorTest, EllipsisWidthIsMeasured)
{
	put_program("text/en.tab", utf8_file("English", "...\n\xE2\x80\xA6\n"));
	ASSERT_TRUE(load());
	// Stands in for the measuring of text with two units a byte: the ellipsis character has three
	// bytes in UTF-8, which gives the width 6.
	translator::text_width = [](const char *text, size_t max_length) {
		EXPECT_EQ(max_length, 0x7FFFu);
		return (int)strlen(text) * 2;
	};
	choose("en");
	// The function pointer is global, so it is reset before another test chooses a language.
	translator::text_width = nullptr;
	EXPECT_EQ(translator::get_lang()->ellipsis_width, 6);
}


TEST_F(TranslatorTest, MonthNamesAndDates)
{
	put_program("text/de.tab", utf8_file("Deutsch",
		"January\nJanuar\nFebruary\nFebruar\nOktober\nOktober!\nJan.\nJan\nYEAR_SYMBOL\nJ\nDAY_SYMBOL\nT\n"));
	ASSERT_TRUE(load());
	choose("de");
	// Months count from 0 and wrap after twelve: 13 is 1, February, and 12 below is 0, January.
	EXPECT_STREQ(translator::get_month_name(13), "Februar");
	// The key of this month is "Oktober" and not "October", as the pair in the file shows.
	EXPECT_STREQ(translator::get_month_name(9), "Oktober!");
	EXPECT_STREQ(translator::get_short_month_name(12), "Jan");
	// No pair is given for this month, so its key is shown.
	EXPECT_STREQ(translator::get_short_month_name(1), "Feb.");

	env_t::show_month = 2;
	EXPECT_STREQ(translator::get_date(1930, 0), "1930J Januar");
	EXPECT_STREQ(translator::get_short_date(1930, 0), "1930J Jan");
	env_t::show_month = 3;
	EXPECT_STREQ(translator::get_date(1930, 0), "Januar 1930J");
	// The year is padded to four places: one of the two spaces separates, the other fills up 987.
	EXPECT_STREQ(translator::get_date(987, 1), "Februar  987J");

	// The index is the value of show_month. Formats 0 to 4 begin with the season and 5 to 7 leave
	// it out; the day symbol appears in 2 and 5 only.
	const char *expected[8] = {
		"Winter 1930J",
		"Januar, Winter 1930J",
		"Winter 1930J Januar 5T",
		"Winter Januar 5 1930J",
		"Winter 5. Januar 1930J",
		"1930J Januar 5T",
		"Januar 5 1930J",
		"5. Januar 1930J",
	};
	for(uint8 m = 0; m < 8; m++) {
		env_t::show_month = m;
		EXPECT_STREQ(translator::get_date(1930, 0, 5, "Winter"), expected[m]) << (int)m;
	}
	env_t::show_month = 8;
	// A value past the last format writes nothing, so the text of the previous call is returned,
	// not one for 1931. This check therefore has to follow directly on the loop, whose last format
	// was 7.
	EXPECT_STREQ(translator::get_date(1931, 1, 6, "Summer"), expected[7]);
}


TEST_F(TranslatorTest, NameListsInOrderOfTheFolders)
{
	put_program("text/de.tab", utf8_file("Deutsch", ""));
	put_program("text/citylist_de.txt", "Program\n");
	put_program("pak/text/citylist_de.txt", "Pakset\n");
	// single-byte lists are read as Latin-1
	put(user, "citylist_de.txt", "# cities\n\nM\xFCnchen   \r\n K\xF6ln\t\nBerlin\n");
	// The paragraph sign marks the list as UTF-8 and is not part of the first name.
	put(user, "addons/pak/text/streetlist_de.txt", "\xC2\xA7Hauptstra\xC3\x9F" "e\nBahnhofstra\xC3\x9F" "e\n");
	ASSERT_TRUE(load());
	choose("de");
	const auto &cities = translator::get_city_name_list();
	ASSERT_EQ(cities.get_count(), 3u);
	EXPECT_STREQ(cities[0].c_str(), "M\xC3\xBCnchen");
	EXPECT_STREQ(cities[1].c_str(), " K\xC3\xB6ln");
	EXPECT_STREQ(cities[2].c_str(), "Berlin");
	const auto &streets = translator::get_street_name_list();
	ASSERT_EQ(streets.get_count(), 2u);
	EXPECT_STREQ(streets[0].c_str(), "Hauptstra\xC3\x9F" "e");
	EXPECT_NE(log.find("Loaded list citylist_de.txt."), std::string::npos) << log;

	std::filesystem::remove(user.file("citylist_de.txt"));
	std::filesystem::remove(program.file("pak/text/citylist_de.txt"));
	// Choosing the current language again reads the lists anew. cities is a reference to the
	// translator's own list, so it shows the new content: one name from the program folder, the
	// last place left.
	choose("de");
	ASSERT_EQ(cities.get_count(), 1u);
	EXPECT_STREQ(cities[0].c_str(), "Program");
}


TEST_F(TranslatorTest, CityNamesFromSyllables)
{
	// Keys with % give the beginnings and keys with & the endings of the names. They are taken in
	// the order of their digit or letter and not of the file, so 7 comes before A and Neu before
	// Bad. Two beginnings with two endings give four names, and the space after "Bad " is kept.
	put_program("text/de.tab", utf8_file("Deutsch",
		"%A_CITY_SYLL\nBad \n%7_CITY_SYLL\nNeu\n&0_CITY_SYLL\nstadt\n&Z_CITY_SYLL\nburg\n"));
	put_program("text/fr.tab", utf8_file("Fran\xC3\xA7" "ais", ""));
	ASSERT_TRUE(load());
	choose("de");
	EXPECT_NE(log.find("No list citylist_de.txt found, using defaults."), std::string::npos) << log;
	EXPECT_NE(log.find("reading failed, creating random names."), std::string::npos) << log;
	const auto &cities = translator::get_city_name_list();
	ASSERT_EQ(cities.get_count(), 4u);
	EXPECT_STREQ(cities[0].c_str(), "Neustadt");
	EXPECT_STREQ(cities[1].c_str(), "Neuburg");
	EXPECT_STREQ(cities[2].c_str(), "Bad stadt");
	EXPECT_STREQ(cities[3].c_str(), "Bad burg");

	choose("fr");
	// French has neither a list nor syllables; the German names must not remain.
	EXPECT_TRUE(translator::get_city_name_list().empty());
}


TEST(Recode, Conversions)
{
	struct {
		const char *text;
		// The flags tell the encoding of input and output, and latin2 picks the table for the
		// single-byte side. With equal encodings bytes pass through unchanged, even the invalid
		// FF; a character without a single-byte form, such as the euro sign in Latin-2, becomes a
		// question mark. Escapes are resolved whatever the flags, and a lone backslash at the end
		// also gives a line break.
		bool from_utf8, to_utf8, latin2;
		const char *expected;
	} cases[] = {
		{ "a\\nb\\", false, false, false, "a\nb\n" },
		{ "x\\\xC3\xA9y", true, false, false, "x\ny" },        // the escaped character is whole
		{ "\xE9t\xE9", false, true, false, "\xC3\xA9t\xC3\xA9" },
		{ "\xB1", false, true, true, "\xC4\x85" },
		{ "\xC3\xA9", true, false, false, "\xE9" },
		{ "\xC5\x82\xE2\x82\xAC", true, false, true, "\xB3?" },
		{ "\xC4\x80", true, false, false, "?" },              // U+0100 has the low byte 0
		{ "\xC3\xA9\xFF", true, true, false, "\xC3\xA9\xFF" },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(recode(c.text, c.from_utf8, c.to_utf8, c.latin2), c.expected) << c.text;
	}
	EXPECT_EQ(recode(nullptr, false, false, false), "");
}

} // namespace
