#ifndef IFC_SCRIPT_HOST_H
#define IFC_SCRIPT_HOST_H

// The world's notices to the script host, which lies above the world: the
// start-up installs the host's implementation; before that (and in tests
// without scripts) the notices go nowhere.
class script_host_t
{
public:
	virtual ~script_host_t() {}

	// The map was turned by a quarter.
	virtual void map_rotated() {}
	// A world was created or loaded: how scripts see the map is unknown.
	virtual void world_created() {}

	static script_host_t &get() { return installed ? *installed : none; }
	static void install(script_host_t *host) { installed = host; }

private:
	static script_host_t *installed;
	static script_host_t none;
};

#endif
