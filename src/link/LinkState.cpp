#include "LinkState.h"

LinkState& link_state()
{
    // Never destroyed: threads still running while the process exits may reach any part of it.
    static LinkState* const state = new LinkState;
    return *state;
}
