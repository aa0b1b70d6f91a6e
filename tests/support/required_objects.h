#ifndef TESTS_SUPPORT_REQUIRED_OBJECTS_H
#define TESTS_SUPPORT_REQUIRED_OBJECTS_H

// What the loader's completion insists on, so that a test's own pak can be
// finished: the required skins, the special goods, the required grounds and
// a road. The skins, goods and grounds replace what their registries held
// (each registry is emptied first, so a test's own skins, goods or grounds
// are gone afterwards); the road is added only where no road with a build
// icon is registered, and other ways stay.
void load_required_objects();

// Empties every descriptor registry and the pakset checksums, so that a
// pakset loads as into a fresh program even after other tests of the same
// process loaded theirs.
void reset_descriptor_registries();

#endif
