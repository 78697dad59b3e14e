/*
 * Hands the process arguments to EntryPoint::main and returns its result as exit status.
 */
#include "EntryPoint.h"

int main(int argc, char **argv)
{
    return EntryPoint::main(argc, argv);
}
