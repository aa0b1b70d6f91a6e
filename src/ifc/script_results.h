#ifndef IFC_SCRIPT_RESULTS_H
#define IFC_SCRIPT_RESULTS_H

// The seam through which network command results reach a waiting script
// call. Network commands sit below the script layer and know only this.

#include "../keltypes.h"

// Hands the result of a network command to the script call that waits for
// it under a key: the script host installs the implementation, and the
// network commands, which sit below the script layer, reach it here.
class script_results_t
{
public:
	virtual ~script_results_t() {}

	// Nothing happens when no call waits under the key.
	virtual void tell_return_value(uint32 key, bool value) = 0;
	virtual void tell_return_value(uint32 key, const char *value) = 0;

	// The installed one; null when no script host is built in.
	static script_results_t *get() { return installed; }
	static void install(script_results_t *results) { installed = results; }

private:
	static script_results_t *installed;
};

#endif
