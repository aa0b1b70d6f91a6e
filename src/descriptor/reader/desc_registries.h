#ifndef DESCRIPTOR_READER_DESC_REGISTRIES_H
#define DESCRIPTOR_READER_DESC_REGISTRIES_H

// Empties every registry the pak readers fill (skins, goods, grounds, ways,
// bridges, tunnels, way objects, crossings, signs, vehicles, buildings,
// factories, city cars, pedestrians, trees, ground objects, animals) and the
// pakset checksums, so that the next pakset loads as into a fresh program.
// The descriptors themselves are not freed: loading never frees what a
// registry held (see desc_registry_t).
void reset_all_desc_registries();

#endif
