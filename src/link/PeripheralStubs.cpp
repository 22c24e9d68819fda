/*
 * Constructs the SPI, VXB and I2C stubs on UART_Class without its start values; only the I2C stub
 * changes shared state.
 */
#include "PeripheralStubs.h"

#include "LinkState.h"

#include <cstdio>

SPI_Class::SPI_Class() : UART_Class(NoStartValues{}) {}

VXB_Controller_Class::VXB_Controller_Class() : UART_Class(NoStartValues{}) {}

Serial_Class& I2C_Class::I2C_Serial_class() { return link_state().I2C_Serial_class.get(); }

Queues_Class<QByteArray>& I2C_Class::I2C_Queues_class() { return link_state().I2C_Queues_class; }

// The port is shared, so this changes the UART link's settings too.
I2C_Class::I2C_Class() : UART_Class(NoStartValues{})
{
    // Sets the shared port to 115200 through the I2C wrapper.
    apply_channel_settings(I2C_Serial_class(), 115200);
    // Caps the I2C queue at 8.
    I2C_Queues_class()._set_queues_maxsize(8);
    std::puts("I2C Initialize");
    std::fflush(stdout);
}

void I2C_Class::Flush() { I2C_Serial_class()._flush(); }
