// Peer addresses with masks, and the ban list.

#include "network_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "network_packet.h"


// Turns addresses from text, sockets or packets into one comparable form and decides whether a
// peer falls under an entry of a list. IPv4 is held as a number and a mask, IPv6 as 16 bytes and a
// prefix length, and the flag for the family selects which pair counts. Mapped IPv6 texts are
// folded into IPv4 while parsing, so the comparison needs no special case for them. The display
// text is derived from these fields, so code that changes them must rebuild or copy it too.
net_address_t::net_address_t(uint32 ip_, uint32 mask_) :
	ip(ip_),
	mask(mask_),
	ipv6(false),
	ip6{},
	prefix6(0),
	unreadable(false)
{
	build_text();
}


net_address_t::net_address_t(const char *str) :
	ip(0),
	mask(0),
	ipv6(false),
	ip6{},
	prefix6(0),
	unreadable(false)
{
	text[0] = 0;
	if(str == nullptr) {
		mask = 0xFFFFFFFFu;
		build_text();
		return;
	}
	if(strchr(str, ':')) {
		ipv6 = true;
		char buf[TEXT_SIZE];
		snprintf(buf, sizeof(buf), "%s", str);
		long prefix = 128;
		if(char *slash = strchr(buf, '/')) {
			*slash = 0;
			prefix = strtol(slash + 1, nullptr, 10);
			// The clamp keeps the cast to uint8 lossless and stops matches() from comparing past
			// the 16 bytes.
			prefix = prefix < 0 ? 0 : prefix > 128 ? 128 : prefix;
		}
		in6_addr a;
		if(inet_pton(AF_INET6, buf, &a) != 1) {
			// Unreadable: an address that no peer can match, never a ban
			// of everything.
			memset(ip6, 0, sizeof(ip6));
			prefix6 = 128;
			unreadable = true;
			snprintf(text, sizeof(text), "%s", "(unreadable)");
			return;
		}
		memcpy(ip6, &a, sizeof(ip6));
		prefix6 = (uint8)prefix;
		static const uint8 mapped[12] = { 0,0,0,0, 0,0,0,0, 0,0,0xFF,0xFF };
		// A prefix below 96 also covers addresses outside the mapped block, so such a range has no
		// IPv4 equivalent and stays IPv6.
		if(memcmp(ip6, mapped, sizeof(mapped)) == 0 && prefix6 >= 96) {
			ipv6 = false;
			ip = ((uint32)ip6[12] << 24) | ((uint32)ip6[13] << 16) | ((uint32)ip6[14] << 8) | ip6[15];
			mask = prefix6 == 96 ? 0 : (uint32)(0xFFFFFFFFu << (128 - prefix6));
		}
		build_text();
		return;
	}
	const char *p = str;
	for(int i = 0; i < 4; i++) {
		const uint32 number = (uint32)atoi(p) & 0xFF;
		ip |= number << (24 - 8 * i);
		mask |= 0xFFu << (24 - 8 * i);
		p = strchr(p, '.');
		if(p == nullptr) {
			break;
		}
		p++;
	}
	build_text();
}


net_address_t::net_address_t(const net_address_t &o) :
	ip(o.ip),
	mask(o.mask),
	ipv6(o.ipv6),
	prefix6(o.prefix6),
	unreadable(o.unreadable)
{
	memcpy(ip6, o.ip6, sizeof(ip6));
	text[0] = 0;
	build_text();
}


net_address_t &net_address_t::operator=(const net_address_t &o)
{
	ip = o.ip;
	mask = o.mask;
	ipv6 = o.ipv6;
	prefix6 = o.prefix6;
	unreadable = o.unreadable;
	memcpy(ip6, o.ip6, sizeof(ip6));
	memcpy(text, o.text, sizeof(text));
	return *this;
}


net_address_t net_address_t::from_sockaddr(const struct sockaddr *sa)
{
	if(sa && sa->sa_family == AF_INET) {
		const sockaddr_in *in = reinterpret_cast<const sockaddr_in *>(sa);
		return net_address_t(ntohl(in->sin_addr.s_addr), 0xFFFFFFFFu);
	}
	if(sa && sa->sa_family == AF_INET6) {
		const sockaddr_in6 *in6 = reinterpret_cast<const sockaddr_in6 *>(sa);
		char buf[INET6_ADDRSTRLEN];
		if(inet_ntop(AF_INET6, &in6->sin6_addr, buf, sizeof(buf))) {
			// Going through the text constructor folds a mapped peer of a dual-stack socket into
			// its IPv4 address, so IPv4 entries apply to it.
			return net_address_t(buf);
		}
	}
	return net_address_t(0, 0xFFFFFFFFu);
}


void net_address_t::set(uint32 new_ip, uint32 new_mask)
{
	ip = new_ip;
	mask = new_mask;
	ipv6 = false;
	memset(ip6, 0, sizeof(ip6));
	prefix6 = 0;
	unreadable = false;
	text[0] = 0;
	build_text();
}


bool net_address_t::matches(const net_address_t &peer) const
{
	// This must precede the family test, or a mask of 0 would miss IPv6 peers. An IPv6 entry with
	// prefix 0 matches readable IPv6 peers but no IPv4 ones.
	if(!ipv6 && mask == 0) {
		return true;
	}
	if(ipv6 != peer.ipv6 || unreadable || peer.unreadable) {
		return false;
	}
	if(!ipv6) {
		return ((ip ^ peer.ip) & mask) == 0;
	}
	const uint32 bits = prefix6;
	const uint32 whole = bits / 8;
	if(memcmp(ip6, peer.ip6, whole) != 0) {
		return false;
	}
	// With prefix 20, two whole bytes are compared above and m is 0xF0, so the upper half of the
	// third byte decides. With prefix 128 the remainder is 0 and ip6[16] is never touched.
	if(bits % 8) {
		const uint8 m = (uint8)(0xFF << (8 - bits % 8));
		return ((ip6[whole] ^ peer.ip6[whole]) & m) == 0;
	}
	return true;
}


bool net_address_t::operator==(const net_address_t &o) const
{
	if(ipv6 != o.ipv6) {
		return false;
	}
	if(!ipv6) {
		return ip == o.ip && mask == o.mask;
	}
	return prefix6 == o.prefix6 && memcmp(ip6, o.ip6, sizeof(ip6)) == 0;
}


void net_address_t::init_ipstr()
{
	if(text[0] == 0) {
		build_text();
	}
}


void net_address_t::build_text()
{
	if(unreadable) {
		snprintf(text, sizeof(text), "%s", "(unreadable)");
		return;
	}
	if(ipv6) {
		char buf[INET6_ADDRSTRLEN];
		in6_addr a;
		memcpy(&a, ip6, sizeof(ip6));
		if(!inet_ntop(AF_INET6, &a, buf, sizeof(buf))) {
			buf[0] = 0;
		}
		if(prefix6 < 128) {
			snprintf(text, sizeof(text), "%s/%d", buf, (int)prefix6);
		}
		else {
			snprintf(text, sizeof(text), "%s", buf);
		}
		return;
	}
	snprintf(text, sizeof(text), "%u.%u.%u.%u", (ip >> 24) & 0xFF, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF);
}


void net_address_t::rdwr(packet_t *p)
{
	// An IPv6 address is written as ip 0 and mask 0, which a reader would take for an entry
	// matching everyone. Callers must therefore filter such addresses out, as
	// address_list_t::rdwr() does.
	uint32 wire_ip = ipv6 ? 0 : ip;
	uint32 wire_mask = ipv6 ? 0 : mask;
	p->rdwr_long(wire_ip);
	p->rdwr_long(wire_mask);
	if(p->is_loading()) {
		set(wire_ip, wire_mask);
	}
}


bool address_list_t::is_banned(const net_address_t &peer) const
{
	for(const net_address_t &entry : *this) {
		if(entry.matches(peer)) {
			return true;
		}
	}
	return false;
}


void address_list_t::rdwr(packet_t *p)
{
	// The count has to equal the number of records written below, so it skips the same entries as
	// the writing loop.
	uint32 count = 0;
	if(p->is_saving()) {
		for(const net_address_t &entry : *this) {
			count += entry.is_ipv6() ? 0 : 1;
		}
	}
	p->rdwr_long(count);
	if(p->is_saving()) {
		for(net_address_t &entry : *this) {
			if(!entry.is_ipv6()) {
				entry.rdwr(p);
			}
		}
		return;
	}
	// When loading, the count comes from the packet, so the overflow test ends the loop early if
	// it promises more records than the packet holds.
	for(uint32 i = 0; i < count && !p->is_overflow(); i++) {
		net_address_t entry(0, 0xFFFFFFFFu);
		entry.rdwr(p);
		if(p->is_overflow()) {
			break;
		}
		append(entry);
	}
}
