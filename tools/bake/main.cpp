/*
 * bake: makes the demo content tree from the sources in content/.
 *
 *   bake <content folder> <out folder> [<game folder>] [--jobs N]
 *
 * Writes <out>/tree, the files that go into "data.bin", and <out>/loose, the
 * files the game reads only from the disk; with a game folder, the loose
 * files are copied there as well (and loose files that an earlier bake put
 * there and that are gone now are removed again). Both folders are emptied
 * first, so nothing stale is packed.
 *
 * Hand-written files are copied as they are, after their checks: names in
 * printable ASCII, text files in ASCII, XML files parsed by the game's own
 * XML helper. Every *.recipe file describes generated files (see
 * tools/bake/recipe/recipe.h). After baking, the whole tree is checked
 * (tools/bake/check/content_check.h). Any problem is printed and makes the
 * exit status 1, which fails the build.
 */
#include "tools/bake/run/bake_run.h"

int main(int argc, char** argv)
{
    return bake::BakeMain(argc, argv);
}
