/*
 * Checks which text log_t writes and where it goes, by logging through short-lived objects and
 * comparing a temporary file or the captured standard streams with the expected text. The level
 * env_t::verbose_debug and the hooks fatal_hook and fatal_display are global, so the fixture puts
 * them back after each test. A log reports its own closing as a message line, which the tests
 * either expect or suppress by lowering the level to 0 first. Fatal errors are observed through a
 * hook that throws, through a trap that turns them into exceptions, and in child processes that
 * really die.
 */
#include "utils/log.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "dataobj/environment.h"
#include "support/tempdir.h"

namespace {

// Counts overlapping matches too, because the search resumes one character after the last hit:
// "aa" is found twice in "aaa".
size_t count_of(const std::string &text, const std::string &what)
{
	size_t n = 0;
	for(size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) {
		n++;
	}
	return n;
}

class LogTest : public ::testing::Test
{
protected:
	// Read when the fixture is constructed, before the test body can change the level, so
	// TearDown() has the true value to restore.
	uint8 old_level = env_t::verbose_debug;
	temp_dir_t tmp;

	void TearDown() override
	{
		// Needed even where a test sets no level at its end, since fatal() itself leaves the level
		// at 0.
		env_t::verbose_debug = old_level;
		log_t::fatal_hook = nullptr;
		log_t::fatal_display = nullptr;
	}

	// Writes one line of every kind to a file log and returns the file.
	std::string every_kind_at(uint8 level, bool debug_enabled)
	{
		// Each call uses the same file, so opening a log must discard the old content: the row
		// with level 4 and no debug flag follows rows that wrote a debug line, and expects none.
		const std::string name = tmp.file("level.log");
		env_t::verbose_debug = level;
		{
			log_t log(name.c_str(), true, debug_enabled, false, nullptr, nullptr);
			log.debug("t_debug", "d%d", 1);
			log.message("t_message", "m%d", 2);
			log.warning("t_warning", "w%d", 3);
			log.error("t_error", "e%d", 4);
			log.doubled("good_desc_t", "coal");
			env_t::verbose_debug = 0; // keep the closing line out of the file
		}
		// Read only after the block has ended, when the destructor has closed the file.
		return temp_dir_t::read(name);
	}
};


TEST_F(LogTest, LevelDecidesWhichLinesAreWritten)
{
	// The rows encode these thresholds: errors from level 1, warnings and doubled objects from 2,
	// messages from 3, debug lines from 4. Levels 200 and 255 would turn negative in a signed byte
	// and then suppress everything.
	struct {
		uint8 level;
		bool debug_flag;
		bool debug, message, warning, error, doubled;
	} cases[] = {
		{ 0, true, false, false, false, false, false },
		{ 1, true, false, false, false, true, false },
		{ 2, true, false, false, true, true, true },
		{ 3, true, false, true, true, true, true },
		{ 4, true, true, true, true, true, true },
		{ 200, true, true, true, true, true, true },
		// debug lines need the flag as well as the level
		{ 4, false, false, true, true, true, true },
		{ 255, false, false, true, true, true, true },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(::testing::Message() << "level " << int(c.level) << " debug flag " << c.debug_flag);
		const std::string text = every_kind_at(c.level, c.debug_flag);
		EXPECT_EQ(text.find("Debug: t_debug:\td1\n") != std::string::npos, c.debug);
		EXPECT_EQ(text.find("Message: t_message:\tm2\n") != std::string::npos, c.message);
		EXPECT_EQ(text.find("Warning: t_warning:\tw3\n") != std::string::npos, c.warning);
		EXPECT_EQ(text.find("ERROR: t_error:\te4\n") != std::string::npos, c.error);
		EXPECT_EQ(text.find("Warning: object good_desc_t::coal is overlaid!\n") != std::string::npos, c.doubled);
		// The searches above would miss an unexpected extra line, so at level 0 the whole file is
		// compared with the empty text.
		if(c.level == 0) {
			EXPECT_EQ(text, "");
		}
	}
}


TEST_F(LogTest, ErrorHelpLinesGoToLogAndConsoleCopy)
{
	const std::string name = tmp.file("err.log");
	env_t::verbose_debug = 1;
	::testing::internal::CaptureStderr();
	{
		// The greeting is written as it stands, with its own line end, to both destinations. The
		// last argument, "tag", leaves no trace in either.
		log_t log(name.c_str(), false, false, true, "hello\n", "tag");
		log.error("karte_t::load()", "bad %s", "map");
		env_t::verbose_debug = 0;
	}
	const std::string console = ::testing::internal::GetCapturedStderr();
	const std::string expected = std::string("hello\n")
		+ "ERROR: karte_t::load():\tbad map\n"
		+ "For help with this error or to file a bug report please see the Kelvadore forum:\n"
		+ log_t::help_url + "\n";
	EXPECT_EQ(temp_dir_t::read(name), expected);
	EXPECT_EQ(console, expected);
}


TEST_F(LogTest, Destinations)
{
	// Level 3 lets message lines through, which makes the closing line of the file log visible
	// below.
	env_t::verbose_debug = 3;

	// "stdio": standard output only, even when a console copy is asked for
	::testing::internal::CaptureStdout();
	::testing::internal::CaptureStderr();
	{
		log_t log("stdio", true, false, true, nullptr, nullptr);
		log.warning("a", "to stdout");
	}
	std::string out = ::testing::internal::GetCapturedStdout();
	std::string err = ::testing::internal::GetCapturedStderr();
	EXPECT_NE(out.find("Warning: a:\tto stdout\n"), std::string::npos);
	EXPECT_EQ(err, "");

	// "stderr": standard error once, no second copy
	::testing::internal::CaptureStdout();
	::testing::internal::CaptureStderr();
	{
		log_t log("stderr", true, false, true, nullptr, nullptr);
		log.warning("b", "to stderr");
	}
	out = ::testing::internal::GetCapturedStdout();
	err = ::testing::internal::GetCapturedStderr();
	EXPECT_EQ(out, "");
	// The log's own destination and the requested console copy are the same stream here, so a
	// plain copy would show the line twice.
	EXPECT_EQ(count_of(err, "Warning: b:\tto stderr\n"), 1u);

	// a file: the file and the standard error; close() logs its own line
	const std::string name = tmp.file("out.log");
	::testing::internal::CaptureStdout();
	::testing::internal::CaptureStderr();
	{
		log_t log(name.c_str(), true, false, true, nullptr, nullptr);
		log.warning("c", "to file");
		log.close();
		// Closing ends only the file: this line still reaches the console copy. The exact
		// comparisons below also show that the destructor does not log the closing line a second
		// time.
		log.warning("c", "after close");
	}
	out = ::testing::internal::GetCapturedStdout();
	err = ::testing::internal::GetCapturedStderr();
	const std::string file = temp_dir_t::read(name);
	EXPECT_EQ(out, "");
	EXPECT_EQ(file, "Warning: c:\tto file\nMessage: log_t::~log_t:\tstop logging, closing log file\n");
	EXPECT_EQ(err, file + "Warning: c:\tafter close\n");

	// no name: nothing anywhere
	::testing::internal::CaptureStdout();
	::testing::internal::CaptureStderr();
	{
		// Without a name, the requested console copy and the greeting are dropped as well.
		log_t log(nullptr, true, true, true, "greeting", nullptr);
		log.error("d", "nowhere");
	}
	EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
	EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}


TEST_F(LogTest, UnopenableFileFallsBackToConsoleCopy)
{
	// The parent directories do not exist, so opening the file must fail. The failure is reported
	// on standard error, and later lines go on to the console copy.
	const std::string name = tmp.file("no/such/dir/x.log");
	env_t::verbose_debug = 2;
	::testing::internal::CaptureStderr();
	{
		log_t log(name.c_str(), true, false, true, nullptr, nullptr);
		log.warning("e", "still seen");
	}
	const std::string err = ::testing::internal::GetCapturedStderr();
	EXPECT_NE(err.find("log_t::log_t: can't open file '" + name + "' for writing\n"), std::string::npos);
	EXPECT_NE(err.find("Warning: e:\tstill seen\n"), std::string::npos);
}


TEST_F(LogTest, DoubledCollectsAtEveryLevel)
{
	env_t::verbose_debug = 0;
	// Neither the level nor the missing destination stops the collecting. Null names become empty
	// text, and entries keep the order of the calls, duplicates or not being no matter here.
	log_t log(nullptr, false, false, false, nullptr, nullptr);
	log.doubled("way_desc_t", "road");
	log.doubled("vehicle_desc_t", "bus");
	log.doubled(nullptr, nullptr);
	EXPECT_STREQ(log.get_doubled_text(),
		"Object way_desc_t::road is overlaid!<br>Object vehicle_desc_t::bus is overlaid!<br>Object :: is overlaid!<br>");
}


TEST_F(LogTest, LongLinesAndVmessageAreWrittenWhole)
{
	const std::string name = tmp.file("long.log");
	env_t::verbose_debug = 1;
	// The 7 after the long text shows that the end of the line survives, not just its beginning.
	const std::string big(20000, 'x');
	{
		log_t log(name.c_str(), false, false, false, nullptr, nullptr);
		log.error("w", "<%s>%d", big.c_str(), 7);
		// vmessage() takes a va_list, which only a variadic function can build, hence this small
		// wrapper. Its first argument stands where other lines have their kind, and the line
		// appears at level 1, where message() would write nothing.
		auto script_print = [&](const char *fmt, ...) {
			va_list ap;
			va_start(ap, fmt);
			log.vmessage("Script", "Print", fmt, ap);
			va_end(ap);
		};
		script_print("%s=%d", "n", 5);
		env_t::verbose_debug = 0;
	}
	const std::string text = temp_dir_t::read(name);
	EXPECT_NE(text.find("ERROR: w:\t<" + big + ">7\n"), std::string::npos);
	EXPECT_NE(text.find("Script: Print:\tn=5\n"), std::string::npos);
}


// The fatal text is composed from the finished message: placeholders in the
// caller's name are never conversions, and a long message is not cut inside
// a conversion.
TEST_F(LogTest, FatalTextIsFramedAfterFormatting)
{
	// Static, because a lambda can become a plain function pointer only if it captures nothing.
	static std::string seen;
	log_t::fatal_hook = [](const char *text) {
		seen = text;
		// Throwing is the way back out of fatal(), which would otherwise end the test program.
		throw std::runtime_error("fatal");
	};
	env_t::verbose_debug = 3;
	log_t log(nullptr, false, false, false, nullptr, nullptr);
	const std::string big(1000, 'y');
	EXPECT_THROW(log.fatal("who%s%n%d", "[%s] %d", big.c_str(), 42), std::runtime_error);
	EXPECT_EQ(seen, "FATAL ERROR: who%s%n%d - [" + big + "] 42\n"
		"Aborting program execution ...\n\n"
		"For help with this error or to file a bug report please see the Kelvadore forum at\n"
		+ std::string(log_t::help_url) + "\n");
	// fatal() has lowered the level from 3 to 0 by the time the exception arrives here.
	EXPECT_EQ(env_t::verbose_debug, 0);
}


TEST_F(LogTest, ATrappedFatalErrorIsLoggedAsAnErrorAndThrown)
{
	static bool hook_called;
	// Set on each run, since a static keeps its value when the test is repeated in one process.
	hook_called = false;
	log_t::fatal_hook = [](const char *) { hook_called = true; throw std::runtime_error("hook"); };
	const std::string name = tmp.file("trap.log");
	env_t::verbose_debug = 3;
	{
		log_t log(name.c_str(), true, false, false, nullptr, nullptr);
		{
			trap_fatal_errors_t trap;
			EXPECT_TRUE(trap_fatal_errors_t::active());
			try {
				log.fatal("reader", "bad record %d", 7);
				ADD_FAILURE() << "fatal returned";
			}
			catch(const trapped_fatal_error_t &e) {
				// The exception carries only the formatted message, without the caller's name.
				EXPECT_STREQ(e.what(), "bad record 7");
			}
		}
		EXPECT_FALSE(trap_fatal_errors_t::active());
		// The program goes on: the level stays, the test hook never saw it.
		EXPECT_EQ(env_t::verbose_debug, 3);
		EXPECT_FALSE(hook_called);
		// Outside the trap a fatal error is fatal again.
		EXPECT_THROW(log.fatal("reader", "later"), std::runtime_error);
		EXPECT_TRUE(hook_called);
		env_t::verbose_debug = 0;
	}
	const std::string text = temp_dir_t::read(name);
	// The colon matters: the fatal text reads "FATAL ERROR: reader - ", so only the trapped error
	// can match here. The single "FATAL ERROR" counted below comes from the call outside the trap.
	EXPECT_NE(text.find("ERROR: reader:"), std::string::npos) << text;
	EXPECT_NE(text.find("bad record 7"), std::string::npos);
	EXPECT_EQ(count_of(text, "FATAL ERROR"), 1u);
}


using LogDeathTest = LogTest;

// EXPECT_DEATH runs its statement in a child process and matches the child's standard error
// against a regular expression, hence the escaped brackets and dots.
TEST_F(LogDeathTest, FatalWithoutDisplayWritesToStandardError)
{
	// the main log before init_logging(): standard error, and the system
	// layer's notice
	EXPECT_DEATH(dbg->fatal("loadsave_t::rd_open()", "file '%s' is corrupt", "a.sve"),
		"FATAL ERROR: loadsave_t::rd_open\\(\\) - file 'a.sve' is corrupt\n"
		"Aborting program execution \\.\\.\\.\n");

	// a file log without console copy: the file gets the text, the standard
	// error only the system layer's copy
	const std::string name = tmp.file("fatal.log");
	// The file outlives the child, so the parent can read it afterwards. The format "%d%%" with 99
	// gives "99%".
	EXPECT_DEATH({
		log_t *log = new log_t(name.c_str(), false, false, false, nullptr, nullptr);
		log->fatal("who", "%d%%", 99);
	}, "^FATAL ERROR: who - 99%\nAborting program execution");
	// Searching backwards from position 0 can match only at the very start, so this tests for a
	// prefix.
	EXPECT_EQ(temp_dir_t::read(name).rfind("FATAL ERROR: who - 99%\n", 0), 0u);
}


TEST_F(LogDeathTest, FatalShownByDisplayIsNotRepeated)
{
	const std::string name = tmp.file("shown.log");
	// Set inside the statement, the display exists only in the child process. The pattern is
	// anchored at both ends and allows just one line after the help text, so a repeated copy would
	// fail the match.
	EXPECT_DEATH({
		log_t::fatal_display = [](const char *text) {
			// Returning true tells fatal() that the text has been shown.
			fprintf(stderr, "SHOWN:%s", text);
			return true;
		};
		log_t *log = new log_t(name.c_str(), false, false, false, nullptr, nullptr);
		log->fatal("w", "m");
	}, "^SHOWN:FATAL ERROR: w - m\nAborting program execution \\.\\.\\.\n\n"
	   "For help with this error or to file a bug report please see the Kelvadore forum at\n"
	   "[^\n]*\n$");
}

}
