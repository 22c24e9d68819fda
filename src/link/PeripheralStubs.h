#pragma once
// Peripheral kinds the controller can select besides the UART channel. Only the UART channel
// does anything in this console; these keep the dispatch tables complete.

#include "UART_Class.h"

// Only completes the peripheral tables: an SPI kind that opens, sends and reads nothing.
class SPI_Class : public UART_Class {
public:
    SPI_Class();
    void SPI_Open() {}
    void SPI_Close() {}
    void SPI_Write(const QByteArray& data_array, int read_length) {}
    void SPI_Read(const QByteArray& data_array, int read_length) {}
};

// Only completes the peripheral tables: an I2C kind that opens, sends and reads nothing.
class I2C_Class : public UART_Class {
public:
    I2C_Class();
    void I2C_Open() {}
    void I2C_Close() {}
    void Flush();

    static Serial_Class& I2C_Serial_class();
    static Queues_Class<QByteArray>& I2C_Queues_class();
};

// Only completes the peripheral tables: the maker's bridge board, which this console does not drive.
class VXB_Controller_Class : public UART_Class {
public:
    VXB_Controller_Class();
    bool VXB_Open() { return false; }
    bool VXB_Close() { return false; }
    void VXB_Write(const QByteArray& data) {}
    ChunkResult VXB_Read() { return ChunkResult(std::in_place_index<1>, 0); }
};
