#ifndef EFFECTS_EFFECTS_LOADERS_H
#define EFFECTS_EFFECTS_LOADERS_H

// Fills the resource cache's loader table (services/resources/
// resource_loaders.h) with the effects' classes, so that the cache can make
// and read their descriptions. Call once at start-up, before the first
// request to the cache; calling it again changes nothing. Main thread only.
void Effects_InstallResourceLoaders();

#endif
