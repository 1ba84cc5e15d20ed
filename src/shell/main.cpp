/*
 * The entry point; the whole start-up is in runGeolira.
 */
#include "shell/app.h"

int main(int argc, char** argv)
{
    return runGeolira(argc, argv);
}
