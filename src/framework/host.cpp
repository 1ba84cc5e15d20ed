/*
 * Holds the single installed ChildHost pointer, set and read globally.
 */
#include "framework/host.h"

namespace {
ChildHost* g_host = nullptr;
}

void setChildHost(ChildHost* host)
{
    g_host = host;
}

ChildHost* childHost()
{
    return g_host;
}
