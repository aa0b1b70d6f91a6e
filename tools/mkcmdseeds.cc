// Writes the seeds of the server command-stream fuzzer into OUTDIR: what a
// joined client of the furnished world of tools/lib/gameseeds may send,
// stamped with the sync step, checklist and map counter of the server that
// fuzzer starts. Each seed is the fuzzer's selector byte (the companies
// the client may act for) and the wire bytes of its packets:
//   id_NN           a packet of every command id with a small payload;
//   chat, company   a chat line and a new company;
//   tool_NN         general tool NN used on a stop, water, a road, depots,
//                   a bridge head, a factory, the town hall, a tunnel
//                   portal, the map's corners and off the map, one command
//                   each;
//   text_*          the tools that act through a parameter text, with
//                   texts they take;
//   fault_*         the damaged commands that once ended or froze the
//                   server (a city chain on a stop, a rectangle from far
//                   off the map, an overtaking mode no road has, a forest
//                   from corners of an odd address) and parameter texts
//                   no peer may send.
//
//     mkcmdseeds fuzz/corpus/server_commands_fuzz

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "gameseeds/server_session.h"
#include "keltool.h"
#include "keltool_building.h"
#include "kelworld.h"
#include "network/memory_rw.h"
#include "network/network_cmd_chat.h"
#include "network/network_cmd_ingame.h"
#include "network/network_packet.h"
#include "utils/log.h"

namespace {

// A tool of any id that sends the given bytes as its custom data.
class raw_tool_t : public tool_t
{
public:
	raw_tool_t(uint16 id, std::vector<uint8> bytes) : tool_t(id), bytes(std::move(bytes)) {}
	void rdwr_custom_data(memory_rw_t *m) override
	{
		for(uint8 &b : bytes) {
			m->rdwr_byte(b);
		}
	}
	std::vector<uint8> bytes;
};

std::string wire(network_command_t &cmd)
{
	cmd.prepare_to_send();
	const packet_t *p = cmd.get_packet();
	return std::string(reinterpret_cast<const char *>(p->get_data()), p->get_size());
}

// A packet of the id with `payload` bytes 0x01, 0x02, ...
std::string raw_packet(uint16 id, uint16 payload)
{
	std::string bytes(packet_t::HEADER_SIZE + payload, '\0');
	const uint16 size = (uint16)bytes.size();
	bytes[0] = (char)(size & 0xFF);
	bytes[1] = (char)(size >> 8);
	bytes[2] = 1;
	bytes[4] = (char)(id & 0xFF);
	bytes[5] = (char)(id >> 8);
	for(uint16 i = 0; i < payload; i++) {
		bytes[packet_t::HEADER_SIZE + i] = (char)(i + 1);
	}
	return bytes;
}

// The custom data of a second click of a two-click tool from the start.
std::vector<uint8> second_click_from(sint16 x, sint16 y, sint8 z)
{
	std::vector<uint8> b(6);
	memory_rw_t out(b.data(), (uint32)b.size(), true);
	bool first = false;
	out.rdwr_bool(first);
	out.rdwr_short(x);
	out.rdwr_short(y);
	out.rdwr_byte(z);
	return b;
}

// A parameter that makes the tool of the number act with the demo
// pakset's objects.
const char *param_of(uint16 nr)
{
	switch(nr) {
		case TOOL_BUILD_WAY:
		case TOOL_BUILD_CITYROAD: return "country_road";
		case TOOL_BUILD_BRIDGE:   return "Road bridge";
		case TOOL_BUILD_TUNNEL:   return "Road tunnel";
		case TOOL_WAYREMOVER:     return "1";
		case TOOL_BUILD_STATION:  return "BusStop";
		case TOOL_BUILD_DEPOT:    return "RoadDepot";
		case TOOL_BUILD_LAND_CHAIN:
		case TOOL_CITY_CHAIN:
		case TOOL_BUILD_FACTORY:  return "00,Sawmill";
		default:                  return nullptr;
	}
}

} // namespace


int main(int argc, char **argv)
{
	if(argc != 2) {
		fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
		return 2;
	}
	char cwd[4096];
	if(getcwd(cwd, sizeof(cwd)) == nullptr) {
		return 1;
	}
	const std::string out = (argv[1][0] == '/' ? std::string() : std::string(cwd) + "/") + argv[1] + "/";
	mkdir(out.c_str(), 0755);
	dbg = new log_t("/dev/null", false, true, false, nullptr, nullptr);
	char folder[] = "/tmp/kel-cmd-seeds-XXXXXX";
	if(mkdtemp(folder) == nullptr) {
		perror("mkdtemp");
		return 1;
	}
	server_session_t session;
	std::string error;
	if(!session.prepare(std::string(folder) + "/", error)) {
		fprintf(stderr, "%s\n", error.c_str());
		return 1;
	}
	// The stamps of the server as the fuzzer starts it.
	if(!session.begin(3)) {
		fprintf(stderr, "the furnished world does not load\n");
		return 1;
	}
	karte_t *welt = session.world();
	player_t *company = welt->get_player(0);

	int status = 0;
	auto write = [&](const std::string &name, uint8 selector, const std::vector<std::string> &packets) {
		std::string bytes(1, (char)selector);
		for(const std::string &p : packets) {
			bytes += p;
		}
		const std::string path = out + name;
		FILE *fp = fopen(path.c_str(), "wb");
		if(fp == nullptr || fwrite(bytes.data(), 1, bytes.size(), fp) != bytes.size() || fclose(fp) != 0) {
			fprintf(stderr, "%s: cannot write\n", path.c_str());
			status = 1;
		}
	};
	auto tool_use = [&](tool_t &tool, koord3d pos, bool init = false) {
		nwc_tool_t cmd(company, &tool, pos, 0, welt->get_map_counter(), init);
		return wire(cmd);
	};

	for(uint16 id = 0; id < NWC_COUNT + 1; id++) {
		char name[16];
		snprintf(name, sizeof(name), "id_%02u", (unsigned)id);
		write(name, 3, { raw_packet(id, 24) });
	}
	{
		nwc_chat_t chat("Good morning", 0, "client", nullptr);
		nwc_chg_player_t create(0, welt->get_map_counter(), karte_t::PLAYER_CMD_CREATE, 3, 1, false);
		write("chat", 3, { wire(chat) });
		write("company", 3, { wire(create) });
	}

	// Every general tool on the grounds a player can click: a stop, the
	// lake, a road, a depot, a hangar, a bridge head, the track under the
	// bridge, a factory, the town hall, a tunnel portal, the ridge above
	// the tunnel, the map's corners and a square off the map; with a start
	// on the map for the tools of two clicks.
	const koord3d grounds[] = {
		koord3d(4, 2, 0), koord3d(15, 0, 0), koord3d(8, 4, 0), koord3d(2, 9, 0), koord3d(2, 13, 0), koord3d(18, 6, 0),
		koord3d(20, 6, 0), koord3d(24, 1, 0), koord3d(25, 11, 0), koord3d(27, 12, 0), koord3d(29, 12, 1),
		koord3d(0, 0, 0), koord3d(31, 15, 0), koord3d(32, 3, 0)
	};
	for(uint16 nr = 0; nr < GENERAL_TOOL_COUNT; nr++) {
		std::vector<std::string> uses;
		for(const koord3d &pos : grounds) {
			tool_t *made = create_tool(GENERAL_TOOL | nr);
			if(made == nullptr) {
				continue;
			}
			made->default_param = param_of(nr);
			if(dynamic_cast<two_click_tool_t *>(made)) {
				// The start comes in as a client's first click would set it.
				std::vector<uint8> start = second_click_from(3, 2, 0);
				memory_rw_t in(start.data(), (uint32)start.size(), false);
				made->rdwr_custom_data(&in);
			}
			uses.push_back(tool_use(*made, pos));
			delete made;
		}
		char name[16];
		snprintf(name, sizeof(name), "tool_%02u", (unsigned)nr);
		write(name, 3, uses);
	}

	// What once ended or froze the server.
	{
		tool_city_chain_t chain;
		chain.default_param = "00,Sawmill";
		write("fault_city_chain_on_a_stop", 3, { tool_use(chain, koord3d(4, 2, 0)) });

		raw_tool_t remover(GENERAL_TOOL | TOOL_REMOVER, second_click_from(13568, 25321, 0));
		write("fault_rectangle_from_far_off_the_map", 3, { tool_use(remover, koord3d(2, 3, 0)) });

		std::vector<uint8> start = second_click_from(1, 3, 0);
		raw_tool_t road(GENERAL_TOOL | TOOL_BUILD_WAY, start);
		// The way tool's own bytes after the click state: mode, options,
		// extra height.
		road.bytes.insert(road.bytes.end(), { 77, 0, 0 });
		road.default_param = "country_road";
		write("fault_overtaking_mode_no_road_has", 3, { tool_use(road, koord3d(1, 6, 0)) });

		raw_tool_t forest(GENERAL_TOOL | TOOL_FOREST, second_click_from(9, 6, 0));
		write("fault_forest", 3, { tool_use(forest, koord3d(11, 7, 0)) });
	}
	// The tools that act through a parameter text, with texts they take and
	// with texts no peer may send: control characters, a name beyond its
	// length or over two lines, a byte that is no UTF-8.
	{
		const std::string long_name = "p0," + std::string(tool_t::MAX_NAME_BYTES + 1, 'n');
		const struct { const char *name; uint16 id; std::string param; koord3d pos; } texts[] = {
			{ "text_rename_company", SIMPLE_TOOL | TOOL_RENAME, "p0,Kelvadore Freight", koord3d::invalid },
			{ "text_rename_town", SIMPLE_TOOL | TOOL_RENAME, "t0,Upper Town", koord3d::invalid },
			{ "text_rename_stop", SIMPLE_TOOL | TOOL_RENAME, "h1,Harbour", koord3d::invalid },
			{ "text_rename_line", SIMPLE_TOOL | TOOL_RENAME, "l1,Line 1", koord3d::invalid },
			{ "text_rename_convoy", SIMPLE_TOOL | TOOL_RENAME, "c1,Express", koord3d::invalid },
			{ "text_rename_factory", SIMPLE_TOOL | TOOL_RENAME, "f24,1,0,Sawmill", koord3d::invalid },
			{ "text_news", SIMPLE_TOOL | TOOL_ADD_MESSAGE, "1,first\nsecond", koord3d::invalid },
			{ "text_label", GENERAL_TOOL | TOOL_MARKER, "Here", koord3d(3, 3, 0) },
			{ "fault_name_with_control_characters", SIMPLE_TOOL | TOOL_RENAME, "p0,\x1B]0;owned\x07", koord3d::invalid },
			{ "fault_name_beyond_its_length", SIMPLE_TOOL | TOOL_RENAME, long_name, koord3d::invalid },
			{ "fault_label_over_two_lines", GENERAL_TOOL | TOOL_MARKER, "Here\nThere", koord3d(3, 3, 0) },
			{ "fault_news_that_is_no_utf8", SIMPLE_TOOL | TOOL_ADD_MESSAGE, "1,caf\xE9", koord3d::invalid },
		};
		for(const auto &t : texts) {
			tool_t *made = create_tool(t.id);
			if(made == nullptr) {
				fprintf(stderr, "%s: no tool %d\n", t.name, (int)t.id);
				status = 1;
				continue;
			}
			made->default_param = t.param.c_str();
			// The command tools act when they are chosen, the label tool
			// on its click.
			write(t.name, 3, { tool_use(*made, t.pos, t.pos == koord3d::invalid) });
			delete made;
		}
	}
	session.end();
	return status;
}
