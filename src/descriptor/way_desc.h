#ifndef DESCRIPTOR_WAY_DESC_H
#define DESCRIPTOR_WAY_DESC_H

#include "obj_desc.h"

// A way type: road, track, canal and the others, with its dates, costs and
// speed. Registered by name in the way builder's table.
class way_desc_t : public obj_desc_transport_related_t
{
};

#endif
