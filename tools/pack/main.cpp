// pack <content folder> <output file>: writes "data.bin" (see pack_writer.h).
#include "tools/pack/pack_writer.h"

int main(int argc, char** argv)
{
    return PackMain(argc, argv);
}
