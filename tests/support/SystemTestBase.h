#pragma once
// Fixture base for tests of the system module: one facade for the whole suite, as the console
// has one per process, and the open settle time shortened.

#include "Eventually.h"
#include "FLZ7XXSystem.h"
#include "UART_Class.h"

#include <gtest/gtest.h>

#include <chrono>

class SystemTestBase : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        UART_Class::Set_Open_Settle_Time_For_Tests(std::chrono::milliseconds(0));
        system_ = new FLZ7XXSystem;
    }
    static void TearDownTestSuite()
    {
        delete system_;
        system_ = nullptr;
    }

    static System_Mod& sys() { return system_->system_module(); }

    // Closes the port and leaves nothing of this test behind: once closed, the receive thread
    // takes nothing more, and what it left with the link is dropped here.
    static void close_and_drain()
    {
        sys().SYS_MOD_Close();
        auto& chunks = UART_Class::UART_Queues_class();
        eventually([&] { return chunks._get_queues_status_if_empty() || !sys().SYS_MOD_Read_Thread_Running(); });
        while (!chunks._get_queues_status_if_empty())
            chunks._get_queues_data();
        while (sys().SYS_MOD_Is_Data_Available())
            sys().SYS_MOD_Data_Read();
    }

    // Opens as the window does: the port, then the receive thread.
    static bool open()
    {
        if (!sys().SYS_MOD_Open())
            return false;
        sys().Start_SYS_MOD_Read_Thread_Function();
        return true;
    }

    // The next record, or an empty one when none came within a generous deadline.
    static FP_Record next_record()
    {
        if (!sys().SYS_MOD_Wait_For_Data(std::chrono::seconds(20)))
            return {};
        const RecordResult r = sys().SYS_MOD_Data_Read();
        return std::holds_alternative<FP_Record>(r) ? std::get<FP_Record>(r) : FP_Record{};
    }

    static inline FLZ7XXSystem* system_ = nullptr;
};
