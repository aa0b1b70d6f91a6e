// The network work of one server sync step (the activity check, the step
// broadcast, the send queues) with no connection and with many that never
// send anything, on 127.0.0.1. Idle connections must not cost the loop per
// step: the poll set is kept between passes, and world commands go only to
// playing clients.
//
//   bench_network_idle_connections
//
// Needs a descriptor limit above the connection count (ulimit -n); counts
// that do not fit are skipped with a message.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "dataobj/environment.h"
#include "network/network.h"
#include "network/network_cmd_ingame.h"
#include "network/network_socket_list.h"
#include "utils/log.h"

namespace {

uint16 free_port()
{
	const int s = socket(AF_INET, SOCK_STREAM, 0);
	sockaddr_in a = {};
	a.sin_family = AF_INET;
	a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t len = sizeof(a);
	uint16 port = 0;
	if(bind(s, reinterpret_cast<sockaddr *>(&a), sizeof(a)) == 0 && getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) == 0) {
		port = ntohs(a.sin_port);
	}
	close(s);
	return port;
}

int connect_idle(uint16 port)
{
	const int s = socket(AF_INET, SOCK_STREAM, 0);
	sockaddr_in a = {};
	a.sin_family = AF_INET;
	a.sin_port = htons(port);
	a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	if(s >= 0 && connect(s, reinterpret_cast<sockaddr *>(&a), sizeof(a)) != 0) {
		close(s);
		return -1;
	}
	return s;
}

void BM_ServerStepNetworkWork(benchmark::State &state)
{
	const int idle = (int)state.range(0);
	rlimit lim = {};
	getrlimit(RLIMIT_NOFILE, &lim);
	if((rlim_t)(2 * idle + 64) > lim.rlim_cur) {
		state.SkipWithError("too few file descriptors (ulimit -n)");
		return;
	}
	static log_t quiet("/dev/null", false, true, false, nullptr, nullptr);
	dbg = &quiet;
	const uint16 port = free_port();
	env_t::listen.clear();
	env_t::listen.append("127.0.0.1");
	env_t::server = port;
	if(!network_init_server(port)) {
		state.SkipWithError("no server on 127.0.0.1");
		return;
	}
	std::vector<int> peers;
	for(int i = 0; i < idle; i++) {
		const int s = connect_idle(port);
		if(s < 0) {
			break;
		}
		peers.push_back(s);
		// One accept per activity check: keep the backlog short.
		network_check_activity(nullptr, 0);
	}
	for(int round = 0; round < 1000 && socket_list_t::get_connected_clients() < peers.size(); round++) {
		while(network_check_activity(nullptr, 1)) {
		}
	}
	uint32 step = 0;
	for(auto _ : state) {
		while(network_command_t *nwc = network_check_activity(nullptr, 0)) {
			delete nwc;
		}
		network_send_all(new nwc_step_t(step++, 1), true, PLAYER_UNOWNED);
		network_process_send_queues(0);
	}
	state.counters["idle"] = (double)socket_list_t::get_connected_clients();
	network_core_shutdown();
	for(int s : peers) {
		close(s);
	}
	env_t::server = 0;
}

} // namespace

BENCHMARK(BM_ServerStepNetworkWork)->Arg(0)->Arg(2000)->Unit(benchmark::kMicrosecond);
