#ifndef NETWORK_NETWORK_ADDRESS_H
#define NETWORK_NETWORK_ADDRESS_H

// Peer addresses with masks, for the ban list. An IPv4-mapped IPv6 address
// counts as its IPv4 address.

#include "../keltypes.h"
#include "../tpl/vector_tpl.h"

struct sockaddr;
class packet_t;

// A peer's address with the mask of the bits that count when addresses are
// compared, so that one entry can stand for a whole range (the ban list).
//
// IPv4 is the form of the records on the wire: ip holds the address with the
// first number of the dotted text in the most significant byte. An IPv6 peer
// keeps its own 16 bytes and a prefix length; an IPv4-mapped IPv6 address
// counts as its IPv4 address, so a ban of an IPv4 range also holds for a
// peer that reaches a dual-stack socket.
class net_address_t
{
public:
	enum { TEXT_SIZE = 52 };

	// ip 0, mask 255.255.255.255.
	net_address_t() : net_address_t(0, 0xFFFFFFFFu) {}
	net_address_t(uint32 ip, uint32 mask);
	// Up to four dot-separated decimal numbers (each read like atoi and cut
	// to 8 bits), the mask covering the numbers given; or, when the text
	// holds a colon, an IPv6 address with an optional "/prefix" (128 without
	// one). An IPv6 text that cannot be parsed gives an address that matches
	// nothing.
	explicit net_address_t(const char *text);
	net_address_t(const net_address_t &other);
	net_address_t &operator=(const net_address_t &other);

	// The address of a socket peer (AF_INET or AF_INET6).
	static net_address_t from_sockaddr(const struct sockaddr *sa);

	// Whether `peer` lies in the range of this address and its mask. A mask
	// of 0 matches every peer of either family.
	bool matches(const net_address_t &peer) const;

	// Builds the text from the address when the text is empty.
	void init_ipstr();
	const char *get_str() const { return text; }

	bool is_ipv6() const { return ipv6; }
	uint32 get_ip() const { return ip; }
	uint32 get_mask() const { return mask; }
	void set(uint32 new_ip, uint32 new_mask);

	// Both of the same family with the same address and mask.
	bool operator==(const net_address_t &o) const;

	// The wire record of an IPv4 address: ip, then mask (uint32 each); when
	// reading, the text is built anew.
	void rdwr(packet_t *p);

private:
	uint32 ip;
	uint32 mask;
	bool ipv6;
	uint8 ip6[16];
	uint8 prefix6;        // bits of ip6 that count
	bool unreadable;      // an IPv6 text that could not be read: matches no peer
	char text[TEXT_SIZE];

	void build_text();
};


// A list of addresses: the server's ban list.
class address_list_t : public vector_tpl<net_address_t>
{
public:
	address_list_t() : vector_tpl<net_address_t>(10) {}

	// Whether an entry matches the peer; the first matching entry in order.
	bool is_banned(const net_address_t &peer) const;

	// The record count (uint32), then ip and mask per entry. Only IPv4
	// entries travel: the record has no room for an IPv6 address, and an
	// administrator's tool must not read one as another IPv4 range. When
	// reading, the entries are appended; reading stops as soon as the
	// packet has run short.
	void rdwr(packet_t *p);
};

#endif
