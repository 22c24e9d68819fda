#pragma once
// The system facade the window creates first: the one System_Mod and the connection flags.

#include "System_Mod.h"

#include <atomic>
#include <memory>

class FLZ7XXSystem {
public:
    FLZ7XXSystem();

    // The process-wide system module; a second facade replaces it for every holder.
    System_Mod& system_module() const { return *s_system_module; }

    // One per process.
    static inline std::atomic<bool> uart_open_flag{false};
    static inline std::atomic<bool> read_loop{false};
    // One per facade.
    std::atomic<bool> connected_flag{false};

private:
    static inline std::shared_ptr<System_Mod> s_system_module;
};
