/*
 * Checks how Controller_Class turns a numeric peripheral kind into a named controller, and what
 * its calls do when no class backs that kind. A kind with a class gets its name in
 * Device_Peripheral and a non-null Controller; any other kind gets an empty name and a null
 * Controller. With a null Controller, open, close and settings calls answer false or an empty
 * value, while read, write and availability throw std::logic_error. The last test pins the code
 * table of DEV_PERIPH_SETTINGS.
 */
#include "IF_Physical.h"
#include "Peripheral_Class.h"

#include <gtest/gtest.h>

TEST(Controller, UartKindIsSelectedByName)
{
    Controller_Class ctrl(DEV_PERIPH_UART);
    EXPECT_EQ(ctrl.Device_Peripheral, "CTRL_UART");
    ASSERT_NE(ctrl.Controller, nullptr);
    // The controller answers from the link's shared settings: a fresh UART link reports 1000000
    // baud.
    EXPECT_EQ(ctrl.CTRL_Update_Settings({"GET", "BAUD"}).toInt(), 1000000);
    // An unknown key gives an empty string, not an invalid QVariant.
    EXPECT_EQ(ctrl.CTRL_Update_Settings({"GET", "NO SUCH KEY"}), QVariant(QString()));
    EXPECT_FALSE(ctrl.CTRL_Close()) << "the channel's own answer for a closed port";
}

TEST(Controller, KindWithoutClassSelectsNothing)
{
    // 17 to 20 sit next to real kinds; 0 and 99 fall outside all of them.
    for (std::uint32_t kind : {17u, 18u, 19u, 20u, 0u, 99u}) {
        SCOPED_TRACE(kind);
        Controller_Class ctrl(kind);
        EXPECT_EQ(ctrl.Controller, nullptr);
        EXPECT_EQ(ctrl.Device_Peripheral, "");
        EXPECT_FALSE(ctrl.CTRL_Open());
        EXPECT_FALSE(ctrl.CTRL_Close());
        EXPECT_EQ(ctrl.CTRL_Update_Settings({"GET", "BAUD"}), QVariant(QString()));
        // Calls that must hand back data throw instead of answering false.
        EXPECT_THROW(ctrl.CTRL_Read(), std::logic_error);
        EXPECT_THROW(ctrl.CTRL_Is_Data_Available(), std::logic_error);
        EXPECT_THROW(ctrl.CTRL_Writeline(QByteArray(10, 0), 10), std::logic_error);
    }
}

TEST(Controller, VxbHasNoAvailabilityEntry)
{
    Controller_Class ctrl(DEV_PERIPH_VXB);
    EXPECT_EQ(ctrl.Device_Peripheral, "CTRL_VXB");
    EXPECT_THROW(ctrl.CTRL_Is_Data_Available(), std::logic_error);
    EXPECT_FALSE(ctrl.CTRL_Open());
}

TEST(Controller, I2cStubMovesTheSharedBaudRateButNotThePortName)
{
    IF_Physical uart(DEV_PERIPH_UART);
    EXPECT_EQ(uart.IF_Update_Device_Settings({"GET", "BAUD"}).toInt(), 1000000);
    uart.IF_Update_Device_Settings({"SET", "PORT", "/dev/ttyACM0"});
    // Run twice so that every construction resets the rate, not just the first.
    for (int stub = 0; stub < 2; ++stub) {
        SCOPED_TRACE(stub);
        uart.IF_Update_Device_Settings({"SET", "BAUD", 1000000});
        {
            Controller_Class i2c(DEV_PERIPH_I2C);
            EXPECT_EQ(i2c.Device_Peripheral, "CTRL_I2C");
        }
        // Its class-level wrapper took the start values once, with the link's own at start-up.
        EXPECT_EQ(uart.IF_Update_Device_Settings({"GET", "BAUD"}).toInt(), 115200);
        EXPECT_EQ(uart.IF_Update_Device_Settings({"GET", "PORT"}).toString().toStdString(), "/dev/ttyACM0");
    }
}

TEST(PeripheralSettings, CodeTableHasTheBoardsCodes)
{
    const auto& table = DEV_PERIPH_SETTINGS::settings();
    ASSERT_EQ(table.size(), 1u);
    const auto& groups = table.front();
    // Codes are strings looked up per group; each value is a variant holding either a number or a
    // string.
    EXPECT_EQ(std::get<std::uint32_t>(groups.at("BAUD_RATE").at("0b00")), 921600u);
    EXPECT_EQ(std::get<std::uint32_t>(groups.at("BAUD_RATE").at("0b12")), 115200u);
    EXPECT_EQ(groups.at("BAUD_RATE").size(), 18u);
    EXPECT_EQ(std::get<std::string>(groups.at("BYTE_SIZE").at("0b1")), "7");
    EXPECT_EQ(std::get<std::string>(groups.at("FLOW_CONTROL").at("0f2")), "ER(DTR/CTS)");
}
