/*
 * Program entry: passes the arguments to runClient and returns its exit code.
 */
#include "client/shell/startup.h"

int main(int argc, char **argv)
{
    return dovrek::runClient(argc, argv);
}
