/*
 * Holds one Controller_Class, built from the peripheral-kind number it is given, and hands each
 * call to it unchanged. Return values and failure handling are therefore exactly the controller's,
 * and the controller's state is what every caller shares.
 */
#pragma once
// Interface facade the board protocol holds: passes every call straight to its controller.

#include "Controller_Class.h"

class IF_Physical {
public:
    // The kind number goes straight to the Controller_Class constructor, which selects the
    // peripheral object before any other call can reach it.
    explicit IF_Physical(std::uint32_t Device_peripheral) : IF_Class(Device_peripheral) {}

    QVariant IF_Update_Device_Settings(const IO_Frame& IO_Frame) { return IF_Class.CTRL_Update_Settings(IO_Frame); }
    void IF_Set_serial_controls(const QString& port) { IF_Class.CTRL_Set_serial_controls(port); }
    bool IF_Is_Data_Available() { return IF_Class.CTRL_Is_Data_Available(); }
    bool IF_Open() { return IF_Class.CTRL_Open(); }
    void IF_Write(const QByteArray& Data) { IF_Class.CTRL_Write(Data); }
    bool IF_Writeline(const QByteArray& Data, int size) { return IF_Class.CTRL_Writeline(Data, size); }
    ChunkResult IF_Read() { return IF_Class.CTRL_Read(); }
    ChunkTake IF_Read_Chunk() { return IF_Class.CTRL_Read_Chunk(); }
    void IF_Hand_Over_Odd_Bytes(bool on) { IF_Class.CTRL_Hand_Over_Odd_Bytes(on); }
    UART_Discarded IF_Discard_Input() { return IF_Class.CTRL_Discard_Input(); }
    std::optional<PortOpenError> IF_Last_Open_Error() { return IF_Class.CTRL_Last_Open_Error(); }
    QString IF_Lost_Cause() { return IF_Class.CTRL_Lost_Cause(); }
    bool IF_Close() { return IF_Class.CTRL_Close(); }
    bool IF_Wait_For_Data(std::chrono::milliseconds timeout) { return IF_Class.CTRL_Wait_For_Data(timeout); }
    // Callers that set `stop` must then call IF_Wake_Readers so that a sleeping wait sees the
    // flag.
    bool IF_Wait_For_Data(std::chrono::milliseconds timeout, const std::atomic<bool>& stop)
    {
        return IF_Class.CTRL_Wait_For_Data(timeout, stop);
    }
    void IF_Wake_Readers() { IF_Class.CTRL_Wake_Readers(); }

    // Held by value and public; because Controller_Class deletes its copy operations, an
    // IF_Physical cannot be copied either.
    Controller_Class IF_Class;
};
