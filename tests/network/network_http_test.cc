// The HTTP client against a web server of the test on loopback, friendly
// and hostile, and the server announcement as a list server receives it.

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "network/network.h"
#include "network/network_http.h"
#include "support/fake_http_server.h"
#include "support/log_capture.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "utils/cbuffer.h"

namespace {

// Encodes into a fresh cbuffer_t and returns a std::string, so the result owns its text after the
// buffer is gone and EXPECT_EQ compares contents, not pointers.
std::string encoded(const char *text)
{
	cbuffer_t out;
	network_percent_encode(text, out);
	return out.get_str();
}

// The keys of a form body, in order ("&dns=x&port=1" gives dns, port).
std::vector<std::string> form_keys(const std::string &body)
{
	// Splits at '&' and cuts each field at its first '='. The leading '&' of a body yields an
	// empty first field, which is skipped; a field without '=' is kept whole, since find then
	// gives npos. Repeated keys stay repeated.
	std::vector<std::string> keys;
	std::stringstream in(body);
	std::string field;
	while(std::getline(in, field, '&')) {
		if(!field.empty()) {
			keys.push_back(field.substr(0, field.find('=')));
		}
	}
	return keys;
}

// Gives each test its own web server and narrows the global listen list for the time of the test.
// As env_t is shared by the whole process, whatever a test changes there has to be put back.
class HttpClientTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Outgoing connections are made from the listen addresses.
		saved_listen = env_t::listen;
		env_t::listen.clear();
		env_t::listen.append("0.0.0.0");
		// A skip in SetUp leaves out the test body, but TearDown still runs, so the listen list
		// has to be saved and changed before this point or not at all.
		if(!server.ok()) {
			GTEST_SKIP() << "no loopback listener";
		}
	}
	void TearDown() override
	{
		env_t::listen = saved_listen;
	}

	fake_http_server_t server;
	vector_tpl<plainstring> saved_listen;
};

} // namespace


TEST(PercentEncodingTest, KeepsUnreservedAndWritesUpperCaseHex)
{
	// The UTF-8 case has one character of two bytes: each byte is encoded by itself and must come
	// out as two hex digits, even where char is signed.
	const struct { const char *text, *want; } cases[] = {
		{ "My Server #1", "My%20Server%20%231" },
		{ "aZ09-._~", "aZ09-._~" },
		{ "a&b=c+d/e", "a%26b%3Dc%2Bd%2Fe" },
		{ "\xC3\xA9", "%C3%A9" },
		{ "", "" },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(encoded(c.text), c.want) << c.text;
	}
}


TEST_F(HttpClientTest, GetReadsTheBodyOfALowerCaseLength)
{
	fake_http_server_t::script_t s;
	// The body is the first 12 bytes after the blank line, "hello world!"; "trailing" lies beyond
	// the length and must not be read. X-Other carries a number too, which must not be taken for
	// the length.
	s.answer = "HTTP/1.1 200 OK\r\ncontent-length: 12\r\nX-Other: 5\r\n\r\nhello world!trailing";
	server.set_script(s);
	cbuffer_t out;
	// Text already in the buffer must survive: the body is appended to it.
	out.append(">");
	EXPECT_EQ(network_http_get(server.host().c_str(), "/list", out), nullptr);
	EXPECT_STREQ(out.get_str(), ">hello world!");
	ASSERT_EQ(server.requests().size(), 1u);
	EXPECT_EQ(server.requests()[0], "GET /list HTTP/1.1\r\nUser-Agent: Kelvadore/r1\r\nHost: " + server.host() + "\r\n\r\n");
}


TEST_F(HttpClientTest, HeaderBytesOutsidePrintableAsciiAreDropped)
{
	fake_http_server_t::script_t s;
	// Without the dropped bytes the line reads "Content-Length: 3". In C++ a hex escape runs on as
	// long as hex digits follow; here 'n' and 'g' end the escapes, which a changed spelling could
	// break.
	s.answer = "HTTP/1.1 200 OK\r\nConte\xFFnt-Len\x01gth:\xC3\xA9 3\r\n\r\nabc";
	server.set_script(s);
	cbuffer_t out;
	EXPECT_EQ(network_http_get(server.host().c_str(), "/", out), nullptr);
	EXPECT_STREQ(out.get_str(), "abc");
}


TEST_F(HttpClientTest, HostileServersGiveAnErrorTextInTime)
{

	// The cases with an endless part have no blank line, so their header never finishes and the
	// size limit must end it. The length 65536 is 0 when cut to 16 bits: it would then pass for an
	// empty body instead of giving an error.
	const struct { const char *name; std::string answer, endless; const char *want; } cases[] = {
		{ "endless headers", "HTTP/1.1 200 OK\r\n", "X-Header: more\r\n", "Error: header too long" },
		{ "a line without a line feed", "HTTP/1.1 200 OK\r\nX: ", "aaaaaaaaaaaaaaaa", "Error: header too long" },
		{ "bytes above 127 without end", "HTTP/1.1 200 OK\r\n", "\xFF\xFE\x80\x81", "Error: header too long" },
		{ "a negative length", "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nabc", "", "Error: bad Content-Length" },
		{ "a huge length", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\nabc", "", "Error: Bytes received does not match length!" },
		{ "just above 65535", "HTTP/1.1 200 OK\r\nContent-Length: 65536\r\n\r\nabc", "", "Error: Bytes received does not match length!" },
		{ "a body cut short", "HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\nhello", "", "Error: network_receive_data failed!" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		fake_http_server_t::script_t s;
		s.answer = c.answer;
		s.endless = c.endless;
		server.set_script(s);
		cbuffer_t out;
		const auto start = std::chrono::steady_clock::now();
		const char *error = network_http_get(server.host().c_str(), "/", out);
		const auto took = std::chrono::steady_clock::now() - start;
		// A null result means success, so a case that wrongly succeeds ends the test here; the
		// trace above names it.
		ASSERT_NE(error, nullptr);
		EXPECT_STREQ(error, c.want);
		// A failed request leaves no partial body behind, not even the "hello" of the case cut
		// short.
		EXPECT_STREQ(out.get_str(), "");
		EXPECT_LT(took, std::chrono::seconds(15));
	}

}


TEST_F(HttpClientTest, APostGoesOutWholeAndItsAnswerCanBeStored)
{
	temp_dir_t dir;
	const std::string file = dir.path() + "/answer.txt";
	fake_http_server_t::script_t s;
	s.answer = "HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nstored!";
	server.set_script(s);
	// The body is 8 bytes long, leading '&' included, which is the Content-Length expected below.
	// With a file name given, the answer's 7 bytes go to that file.
	EXPECT_EQ(network_http_post(server.host().c_str(), "/announce", "&a=1&b=2", file.c_str()), nullptr);
	ASSERT_EQ(server.requests().size(), 1u);
	EXPECT_EQ(server.requests()[0], "POST /announce HTTP/1.1\r\nUser-Agent: Kelvadore/r1\r\nHost: " + server.host()
		+ "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 8\r\n\r\n&a=1&b=2");
	std::ifstream in(file);
	// The extra parentheses around the first iterator keep this from being parsed as a function
	// declaration.
	std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	EXPECT_EQ(stored, "stored!");
}


TEST_F(HttpClientTest, RequestsTooLongForTheirBufferAreRefused)
{
	// 4000 bytes fit in 4096 by themselves; the request line and headers add more than 100 and
	// push the whole request over the limit.
	const std::string long_body(4000, 'b');
	EXPECT_STREQ(network_http_post(server.host().c_str(), "/announce", long_body.c_str(), nullptr), "Error: String too long (>4096)");
	const std::string long_path = "/" + std::string(1000, 'p');
	cbuffer_t out;
	EXPECT_STREQ(network_http_get(server.host().c_str(), long_path.c_str(), out), "Error: String too long");
	// Both are refused before anything is sent: the server has seen no request, not even a
	// truncated one.
	EXPECT_TRUE(server.requests().empty());
}


TEST_F(HttpClientTest, AServerThatIsNotThereIsAnError)
{
	// Nothing listens on port 1 of the loopback address.
	cbuffer_t out;
	EXPECT_NE(network_http_get("127.0.0.1:1", "/", out), nullptr);
	EXPECT_NE(network_http_post("127.0.0.1:1", "/announce", "&x=1", nullptr), nullptr);
}


TEST_F(HttpClientTest, TheAddressServiceTellsTheExternalAddresses)
{
	fake_http_server_t v4_only;
	ASSERT_TRUE(v4_only.ok());
	const plainstring saved_host = env_t::address_service_host, saved_v4 = env_t::address_service_v4_host;
	fake_http_server_t::script_t s;
	// Both lengths count the line end: 11 characters and "\n" make 12, and 9 characters and "\r\n"
	// make 11. The addresses expected below have none, so it must be stripped.
	s.answer = "HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n2001:db8::7\n";
	server.set_script(s);
	s.answer = "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n192.0.2.7\r\n";
	v4_only.set_script(s);
	env_t::address_service_host = server.host().c_str();
	env_t::address_service_v4_host = v4_only.host().c_str();
	cbuffer_t ip, alt;
	EXPECT_TRUE(get_external_IP(ip, alt));
	EXPECT_STREQ(ip.get_str(), "2001:db8::7");
	EXPECT_STREQ(alt.get_str(), "192.0.2.7");
	ASSERT_EQ(server.requests().size(), 1u);
	// rfind with position 0 can match at the start only, which makes this a test for the prefix.
	EXPECT_EQ(server.requests()[0].rfind("GET /get_IP.php HTTP/1.1\r\n", 0), 0u);

	// The same address over both is no alternative.
	env_t::address_service_v4_host = server.host().c_str();
	EXPECT_TRUE(get_external_IP(ip, alt));
	EXPECT_STREQ(alt.get_str(), "");
	char external[256] = { 0 };
	EXPECT_TRUE(prepare_for_server(external, nullptr, 13353));
	EXPECT_STREQ(external, "2001:db8::7");

	// A service that is not there changes nothing.
	env_t::address_service_host = "127.0.0.1:1";
	EXPECT_FALSE(prepare_for_server(external, nullptr, 13353));
	EXPECT_STREQ(external, "2001:db8::7");
	env_t::address_service_host = saved_host;
	env_t::address_service_v4_host = saved_v4;
}


namespace {

// Adds the settings of an announcing server to the fixture above and points the list server at the
// fake one. The values set here reappear in the bodies the tests expect, so change both together.
class AnnounceTest : public HttpClientTest
{
protected:
	void SetUp() override
	{
		// A skip in the base returns from the base's SetUp only, and this one goes on. The
		// settings are therefore saved in that case too, and TearDown restores real values.
		HttpClientTest::SetUp();
		saved_server = env_t::server;
		saved_announce = env_t::server_announce;
		saved_interval = env_t::server_announce_interval;
		saved_host = env_t::server_list_host;
		saved_name = env_t::server_name;
		saved_dns = env_t::server_dns;
		saved_alt = env_t::server_alt_dns;
		saved_easy = env_t::easy_server;
		env_t::server = 13399;
		env_t::server_announce = 1;
		env_t::server_announce_interval = 900;
		env_t::server_list_host = server.host().c_str();
		env_t::server_name = "My Server #1";
		env_t::server_dns = "game.example.org";
		env_t::server_alt_dns = "";
		env_t::easy_server = false;
	}

	void TearDown() override
	{
		HttpClientTest::TearDown();
		env_t::server = saved_server;
		env_t::server_announce = saved_announce;
		env_t::server_announce_interval = saved_interval;
		env_t::server_list_host = saved_host;
		env_t::server_name = saved_name;
		env_t::server_dns = saved_dns;
		env_t::server_alt_dns = saved_alt;
		env_t::easy_server = saved_easy;
	}

	uint16 saved_server = 0;
	sint32 saved_announce = 0, saved_interval = 0;
	plainstring saved_host, saved_name, saved_dns, saved_alt;
	bool saved_easy = false;
};

} // namespace


TEST_F(AnnounceTest, StartAndStopBodiesReachTheListServer)
{
	test_world_t w(8, 8);
	w.world().announce_server(0);
	w.world().announce_server(1);
	w.world().announce_server(2);
	// Has to hold before got[0] to got[2] are read below.
	ASSERT_TRUE(server.wait_for_requests(3));
	const std::vector<std::string> got = server.requests();
	for(const std::string &r : got) {
		EXPECT_EQ(r.rfind("POST /announce HTTP/1.1\r\n", 0), 0u);
	}
	// Compared as a whole, so order counts: a field added to the announcement, removed or moved
	// must be changed here as well.
	const std::vector<std::string> full = { "dns", "alt_dns", "port", "aiv", "st", "rev", "ver", "pak", "start",
		"name", "comments", "email", "pakurl", "infurl", "time", "size", "active", "locked", "clients", "towns",
		"citizens", "factories", "convoys", "stops" };
	// Status 0 and 1 both send the full body with st=1; status 2, checked after the loop, sends
	// the short one with st=0.
	for(int i = 0; i < 2; i++) {
		const std::string body = fake_http_server_t::body_of(got[i]);
		EXPECT_EQ(form_keys(body), full);
		EXPECT_EQ(body.rfind("&dns=game.example.org&alt_dns=&port=13399&aiv=900&st=1&rev=1&ver=Kelvadore%20", 0), 0u) << body;
		// The closing '&' pins the end of the name, so extra text after it would fail.
		EXPECT_NE(body.find("&name=My%20Server%20%231&"), std::string::npos) << body;
		EXPECT_NE(body.find("&size=8,8&"), std::string::npos) << body;
		// The version text has blanks and brackets: encoded, never raw.
		EXPECT_EQ(body.find(' '), std::string::npos) << body;
		EXPECT_EQ(body.find('('), std::string::npos) << body;
	}
	EXPECT_EQ(fake_http_server_t::body_of(got[2]), "&dns=game.example.org&alt_dns=&port=13399&aiv=900&st=0");
}


TEST_F(AnnounceTest, NoConnectionWhenAnnouncingIsOffOrThisIsNoServer)
{
	test_world_t w(8, 8);
	// Each case switches off one condition and keeps the other: first a server with announcing
	// off, then announcing on with port 0.
	const struct { sint32 announce; uint16 port; } cases[] = { { 0, 13399 }, { 1, 0 } };
	for(const auto &c : cases) {
		env_t::server_announce = c.announce;
		env_t::server = c.port;
		for(int status = 0; status <= 2; status++) {
			w.world().announce_server(status);
		}
	}
	EXPECT_EQ(server.connections(), 0);
}


TEST_F(AnnounceTest, AHangingListServerCostsOnlyABoundedWait)
{
	fake_http_server_t::script_t s;
	s.answer = "HTTP/1.1 200 OK\r\n";
	// The header never reaches its blank line, so only the client's own limit can end the wait.
	s.endless = "X-Slow: 1\r\n";
	server.set_script(s);
	test_world_t w(8, 8);
	// announce_server's outcome is read from the log, so the capture must exist before the call.
	// The check right after it also needs the request to be finished when the call returns.
	log_capture_t log;
	const auto start = std::chrono::steady_clock::now();
	w.world().announce_server(2);
	EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
	EXPECT_TRUE(log.contains("Error: header too long")) << log.text();
}
