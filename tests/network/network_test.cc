// Receiving a game over a connection: the bytes reach the file only when
// all of them arrived.

#include "network/network.h"

#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "support/tempdir.h"

namespace {

size_t files_in(const std::string &folder)
{
	size_t n = 0;
	for(const auto &entry : std::filesystem::directory_iterator(folder)) {
		(void)entry;
		n++;
	}
	return n;
}

} // namespace


TEST(NetworkReceiveFile, TheFileAppearsOnlyWhenEveryAnnouncedByteArrived)
{
	std::string game(20000, 0);
	for(size_t i = 0; i < game.size(); i++) {
		game[i] = (char)(i * 31 + 7);
	}
	const struct {
		const char *what;
		size_t sent;          // bytes the peer sends before it closes
		sint32 announced;
		sint32 timeout_ms;
		bool ok;
	} cases[] = {
		{ "whole file, waiting for data", game.size(), (sint32)game.size(), 10000, true },
		{ "whole file, blocking", game.size(), (sint32)game.size(), 0, true },
		{ "more sent than announced", game.size(), 12345, 10000, true },
		{ "peer closes after half", game.size() / 2, (sint32)game.size(), 10000, false },
		{ "peer closes at once", 0, 100, 0, false },
		{ "nothing announced", 0, 0, 10000, true },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		temp_dir_t dir;
		const std::string name = dir.file("client1-network.sve");
		ASSERT_TRUE(dir.write("client1-network.sve", "the game of an earlier join"));
		int fds[2];
		ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
		ASSERT_EQ(write(fds[1], game.data(), c.sent), (ssize_t)c.sent);
		close(fds[1]);

		const char *err = network_receive_file(fds[0], name.c_str(), c.announced, c.timeout_ms);
		close(fds[0]);
		if(c.ok) {
			EXPECT_EQ(err, nullptr);
			if(c.announced > 0) {
				EXPECT_EQ(temp_dir_t::read(name), game.substr(0, (size_t)c.announced));
			}
			else {
				// Nothing to receive: the old file is gone all the same.
				EXPECT_FALSE(std::filesystem::exists(name));
			}
		}
		else {
			ASSERT_NE(err, nullptr);
			EXPECT_STREQ(err, "Not enough bytes transferred");
			// Neither the old game nor a part of the new one can be loaded.
			EXPECT_FALSE(std::filesystem::exists(name));
		}
		// No temporary file is left behind.
		EXPECT_EQ(files_in(dir.file("")), c.ok && c.announced > 0 ? 1u : 0u);
	}
}
