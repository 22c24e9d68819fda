#include "FLZ7XXSystem.h"

FLZ7XXSystem::FLZ7XXSystem()
{
    // The old module's receive thread stops before the new one starts: one consumer of chunks.
    s_system_module.reset();
    s_system_module = std::make_shared<System_Mod>();
}
