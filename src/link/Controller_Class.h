#pragma once
// Selects one peripheral object by kind and routes the link operations through per-kind tables.
// Control operations (settings, port name, open, close) never let a failure through; data-path
// operations (availability, write, line write, read) report a missing peripheral to the caller.

#include "Peripheral_Class.h"
#include "UART_Class.h"

#include <QVariant>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <array>
#include <memory>
#include <string>
#include <string_view>

class Controller_Class {
public:
    explicit Controller_Class(std::uint32_t Device_Peripherals);
    ~Controller_Class();
    Controller_Class(const Controller_Class&) = delete;
    Controller_Class& operator=(const Controller_Class&) = delete;

    QVariant CTRL_Update_Settings(const IO_Frame& IO_Frame);  // the empty text on any failure
    void CTRL_Set_serial_controls(const QString& port);
    bool CTRL_Is_Data_Available();
    bool CTRL_Open();
    void CTRL_Write(const QByteArray& Data);
    bool CTRL_Writeline(const QByteArray& Data, int size);
    ChunkResult CTRL_Read();
    // The read with the piece's stream-start mark; other kinds never mark a piece.
    ChunkTake CTRL_Read_Chunk();
    void CTRL_Hand_Over_Odd_Bytes(bool on);
    // Drops the received input nobody has taken yet; other kinds receive nothing to drop.
    UART_Discarded CTRL_Discard_Input();
    // Why the last open failed; other kinds never open a port.
    std::optional<PortOpenError> CTRL_Last_Open_Error();
    // What the port said when it was lost; empty for other kinds and before a loss.
    QString CTRL_Lost_Cause();
    bool CTRL_Close();
    // Sleeps until data waits or the timeout passes; true when data waits.
    bool CTRL_Wait_For_Data(std::chrono::milliseconds timeout);
    // The same, and also returns once `stop` is true; set it, then call CTRL_Wake_Readers().
    bool CTRL_Wait_For_Data(std::chrono::milliseconds timeout, const std::atomic<bool>& stop);
    void CTRL_Wake_Readers();

    // The selected peripheral object; null until one is selected.
    std::unique_ptr<UART_Class> Controller;
    // "CTRL_UART", "CTRL_SPI", "CTRL_I2C", "CTRL_VXB", or empty until one is selected.
    std::string Device_Peripheral;

    // Tables from a kind's name to its entry. Plain arrays with no destructor, so that a
    // receive thread still running while the process exits never meets a destroyed table.
    template <typename Entry>
    struct TableEntry {
        std::string_view kind;
        Entry entry;
    };
    template <typename Entry, std::size_t N>
    using Table = std::array<TableEntry<Entry>, N>;
    static const Table<bool (Controller_Class::*)(), 3> CTRL_Device_Peripheral_Is_Data_Available_dict;
    static const Table<bool (Controller_Class::*)(), 4> CTRL_Device_Peripheral_Open_dict;
    static const Table<void (Controller_Class::*)(const QByteArray&), 4> CTRL_Device_Peripheral_Write_dict;
    static const Table<bool (Controller_Class::*)(const QByteArray&, int), 3> CTRL_Device_Peripheral_Writeline_dict;
    static const Table<ChunkResult (Controller_Class::*)(), 4> CTRL_Device_Peripheral_Read_dict;
    static const Table<bool (Controller_Class::*)(), 4> CTRL_Device_Peripheral_Close_dict;

private:
    void get_Dev_Perip(std::uint32_t kind);
    template <typename Entry, std::size_t N>
    Entry entry_for(const Table<Entry, N>& table) const;

    bool CTRL_UART_Is_Data_Available();
    bool CTRL_SPI_Is_Data_Available();
    bool CTRL_I2C_Is_Data_Available();
    bool CTRL_UART_Open();
    bool CTRL_SPI_Open();
    bool CTRL_I2C_Open();
    bool CTRL_VXB_Open();
    void CTRL_UART_Write(const QByteArray& Data);
    void CTRL_SPI_Write(const QByteArray& Data);
    void CTRL_I2C_Write(const QByteArray& Data);
    void CTRL_VXB_Write(const QByteArray& Data);
    bool CTRL_UART_Writeline(const QByteArray& Data, int size);
    bool CTRL_SPI_Writeline(const QByteArray& Data, int size);
    bool CTRL_I2C_Writeline(const QByteArray& Data, int size);
    ChunkResult CTRL_UART_Read();
    ChunkResult CTRL_SPI_Read();
    ChunkResult CTRL_I2C_Read();
    ChunkResult CTRL_VXB_Read();
    bool CTRL_UART_Close();
    bool CTRL_SPI_Close();
    bool CTRL_I2C_Close();
    bool CTRL_VXB_Close();
};
