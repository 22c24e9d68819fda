/*
 * Passes a generic controller interface on to the selected peripheral object. The constructor
 * creates one peripheral object from the kind number and records its name. Most CTRL_ calls then
 * look up their per-kind member function by that name in a table and call it through a member
 * pointer. UART-only calls check the name and forward straight to the UART object. Other kinds get
 * a neutral value, or wait on a shared queue that is never filled.
 */
#include "Controller_Class.h"

#include "LinkState.h"
#include "PeripheralStubs.h"

#include <stdexcept>
#include <thread>

using C = Controller_Class;

// Rows pair a kind name with a member pointer. VXB has no row here or in the Writeline table, so
// entry_for throws for a VXB controller on those operations.
const C::Table<bool (C::*)(), 3> C::CTRL_Device_Peripheral_Is_Data_Available_dict = {{
    {"CTRL_UART", &C::CTRL_UART_Is_Data_Available},
    {"CTRL_SPI", &C::CTRL_SPI_Is_Data_Available},
    {"CTRL_I2C", &C::CTRL_I2C_Is_Data_Available},
}};
const C::Table<bool (C::*)(), 4> C::CTRL_Device_Peripheral_Open_dict = {{
    {"CTRL_UART", &C::CTRL_UART_Open},
    {"CTRL_SPI", &C::CTRL_SPI_Open},
    {"CTRL_I2C", &C::CTRL_I2C_Open},
    {"CTRL_VXB", &C::CTRL_VXB_Open},
}};
const C::Table<void (C::*)(const QByteArray&), 4> C::CTRL_Device_Peripheral_Write_dict = {{
    {"CTRL_UART", &C::CTRL_UART_Write},
    {"CTRL_SPI", &C::CTRL_SPI_Write},
    {"CTRL_I2C", &C::CTRL_I2C_Write},
    {"CTRL_VXB", &C::CTRL_VXB_Write},
}};
const C::Table<bool (C::*)(const QByteArray&, int), 3> C::CTRL_Device_Peripheral_Writeline_dict = {{
    {"CTRL_UART", &C::CTRL_UART_Writeline},
    {"CTRL_SPI", &C::CTRL_SPI_Writeline},
    {"CTRL_I2C", &C::CTRL_I2C_Writeline},
}};
const C::Table<ChunkResult (C::*)(), 4> C::CTRL_Device_Peripheral_Read_dict = {{
    {"CTRL_UART", &C::CTRL_UART_Read},
    {"CTRL_SPI", &C::CTRL_SPI_Read},
    {"CTRL_I2C", &C::CTRL_I2C_Read},
    {"CTRL_VXB", &C::CTRL_VXB_Read},
}};
const C::Table<bool (C::*)(), 4> C::CTRL_Device_Peripheral_Close_dict = {{
    {"CTRL_UART", &C::CTRL_UART_Close},
    {"CTRL_SPI", &C::CTRL_SPI_Close},
    {"CTRL_I2C", &C::CTRL_I2C_Close},
    {"CTRL_VXB", &C::CTRL_VXB_Close},
}};

Controller_Class::Controller_Class(std::uint32_t Device_Peripherals) { get_Dev_Perip(Device_Peripherals); }

Controller_Class::~Controller_Class() = default;

// An unknown kind, or a constructor that throws, leaves both Controller and Device_Peripheral
// empty, so every table lookup afterwards throws.
void Controller_Class::get_Dev_Perip(std::uint32_t kind)
{
    // The object first, the name after it: a failed construction leaves the controller unselected.
    try {
        switch (kind) {
        case DEV_PERIPH_UART:
            Controller = std::make_unique<UART_Class>();
            Device_Peripheral = "CTRL_UART";
            break;
        case DEV_PERIPH_SPI:
            Controller = std::make_unique<SPI_Class>();
            Device_Peripheral = "CTRL_SPI";
            break;
        case DEV_PERIPH_I2C:
            Controller = std::make_unique<I2C_Class>();
            Device_Peripheral = "CTRL_I2C";
            break;
        case DEV_PERIPH_VXB:
            Controller = std::make_unique<VXB_Controller_Class>();
            Device_Peripheral = "CTRL_VXB";
            break;
        default:
            break;
        }
    } catch (...) {
        Controller.reset();
        Device_Peripheral.clear();
    }
}

template <typename Entry, std::size_t N>
Entry Controller_Class::entry_for(const Table<Entry, N>& table) const
{
    // Throws logic_error both when no controller exists and when the kind has no row; whether that
    // is caught depends on the caller.
    if (Controller) {
        for (const TableEntry<Entry>& row : table) {
            if (row.kind == Device_Peripheral)
                return row.entry;
        }
    }
    throw std::logic_error("no peripheral operation for kind '" + Device_Peripheral + "'");
}

QVariant Controller_Class::CTRL_Update_Settings(const IO_Frame& frame)
{
    // An exception from the peripheral gives the same empty-string result as having no controller.
    try {
        if (Controller)
            return Controller->UART_IO_Control(frame);
    } catch (...) {
    }
    return QVariant(QString());
}

void Controller_Class::CTRL_Set_serial_controls(const QString& port)
{
    try {
        if (Controller)
            Controller->_set_serial_port(port);
    } catch (...) {
    }
}

// There is no try here. With no controller or no row this throws to the caller, and so do
// CTRL_Write, CTRL_Writeline and CTRL_Read, unlike CTRL_Open and CTRL_Close.
bool Controller_Class::CTRL_Is_Data_Available()
{
    return (this->*entry_for(CTRL_Device_Peripheral_Is_Data_Available_dict))();
}

bool Controller_Class::CTRL_Open()
{
    try {
        // A failed lookup and an open that throws both report false.
        return (this->*entry_for(CTRL_Device_Peripheral_Open_dict))();
    } catch (...) {
        return false;
    }
}

void Controller_Class::CTRL_Write(const QByteArray& Data) { (this->*entry_for(CTRL_Device_Peripheral_Write_dict))(Data); }

bool Controller_Class::CTRL_Writeline(const QByteArray& Data, int size)
{
    return (this->*entry_for(CTRL_Device_Peripheral_Writeline_dict))(Data, size);
}

ChunkResult Controller_Class::CTRL_Read() { return (this->*entry_for(CTRL_Device_Peripheral_Read_dict))(); }

ChunkTake Controller_Class::CTRL_Read_Chunk()
{
    // The UART hands out its own chunk. Other kinds wrap CTRL_Read's result: bytes become a
    // UART_Chunk in alternative 0, and an int stays in alternative 1.
    if (Device_Peripheral == "CTRL_UART" && Controller)
        return Controller->UART_Read_Chunk();
    ChunkResult taken = CTRL_Read();
    if (QByteArray* bytes = std::get_if<QByteArray>(&taken))
        return ChunkTake(std::in_place_index<0>, UART_Chunk(std::move(*bytes)));
    return ChunkTake(std::in_place_index<1>, std::get<int>(taken));
}

void Controller_Class::CTRL_Hand_Over_Odd_Bytes(bool on)
{
    if (Device_Peripheral == "CTRL_UART" && Controller)
        Controller->UART_Hand_Over_Odd_Bytes(on);
}

UART_Discarded Controller_Class::CTRL_Discard_Input()
{
    if (Device_Peripheral == "CTRL_UART" && Controller)
        return Controller->UART_Discard_Input();
    return {};
}

// Only the UART tracks open errors and lost causes; every other kind gives no error and an empty
// text.
std::optional<PortOpenError> Controller_Class::CTRL_Last_Open_Error()
{
    if (Device_Peripheral == "CTRL_UART" && Controller)
        return Controller->UART_Last_Open_Error();
    return std::nullopt;
}

QString Controller_Class::CTRL_Lost_Cause()
{
    if (Device_Peripheral == "CTRL_UART" && Controller)
        return Controller->UART_Lost_Cause();
    return {};
}

bool Controller_Class::CTRL_Close()
{
    try {
        return (this->*entry_for(CTRL_Device_Peripheral_Close_dict))();
    } catch (...) {
        return false;
    }
}

namespace {
// What a consumer of a kind that never receives anything sleeps on, so that it neither spins
// nor misses a stop request.
Queues_Class<QByteArray>& never_filled() { return link_state().never_filled; }
}  // namespace

bool Controller_Class::CTRL_Wait_For_Data(std::chrono::milliseconds timeout)
{
    if (Device_Peripheral == "CTRL_UART" && Controller)
        return Controller->UART_Wait_For_Data(timeout);
    // Non-UART kinds wait on the shared never-filled queue. CTRL_Wake_Readers wakes them through
    // that same queue.
    return never_filled().wait_for_data(timeout);
}

bool Controller_Class::CTRL_Wait_For_Data(std::chrono::milliseconds timeout, const std::atomic<bool>& stop)
{
    if (Device_Peripheral == "CTRL_UART" && Controller)
        return Controller->UART_Wait_For_Data(timeout, stop);
    return never_filled().wait_for_data(timeout, stop);
}

void Controller_Class::CTRL_Wake_Readers()
{
    if (Device_Peripheral == "CTRL_UART" && Controller)
        Controller->UART_Wake_Readers();
    else
        never_filled().wake_waiters();
}

bool C::CTRL_UART_Is_Data_Available() { return Controller->UART_Is_Data_Available(); }
// SPI and I2C never report data.
bool C::CTRL_SPI_Is_Data_Available() { return false; }
bool C::CTRL_I2C_Is_Data_Available() { return false; }

bool C::CTRL_UART_Open() { return Controller->UART_Open(); }
// SPI and I2C run their object's open or close, but report false whatever it did.
bool C::CTRL_SPI_Open()
{
    // The downcast relies on the pairing set in get_Dev_Perip: the table reaches this function
    // only for the CTRL_SPI name, and that name is set only after an SPI_Class object.
    static_cast<SPI_Class&>(*Controller).SPI_Open();
    return false;
}
bool C::CTRL_I2C_Open()
{
    static_cast<I2C_Class&>(*Controller).I2C_Open();
    return false;
}
bool C::CTRL_VXB_Open() { return static_cast<VXB_Controller_Class&>(*Controller).VXB_Open(); }

void C::CTRL_UART_Write(const QByteArray& Data) { Controller->UART_Write(Data); }
// Writes to SPI and I2C are dropped.
void C::CTRL_SPI_Write(const QByteArray&) {}
void C::CTRL_I2C_Write(const QByteArray&) {}
void C::CTRL_VXB_Write(const QByteArray& Data) { static_cast<VXB_Controller_Class&>(*Controller).VXB_Write(Data); }

bool C::CTRL_UART_Writeline(const QByteArray& Data, int size) { return Controller->UART_Writeline(Data, size); }
bool C::CTRL_SPI_Writeline(const QByteArray&, int) { return false; }
bool C::CTRL_I2C_Writeline(const QByteArray&, int) { return false; }

ChunkResult C::CTRL_UART_Read() { return Controller->UART_Read(); }
// SPI and I2C reads give the int alternative 0 and never bytes.
ChunkResult C::CTRL_SPI_Read() { return ChunkResult(std::in_place_index<1>, 0); }
ChunkResult C::CTRL_I2C_Read() { return ChunkResult(std::in_place_index<1>, 0); }
ChunkResult C::CTRL_VXB_Read() { return static_cast<VXB_Controller_Class&>(*Controller).VXB_Read(); }

bool C::CTRL_UART_Close() { return Controller->UART_Close(); }
bool C::CTRL_SPI_Close()
{
    static_cast<SPI_Class&>(*Controller).SPI_Close();
    return false;
}
bool C::CTRL_I2C_Close()
{
    static_cast<I2C_Class&>(*Controller).I2C_Close();
    return false;
}
bool C::CTRL_VXB_Close() { return static_cast<VXB_Controller_Class&>(*Controller).VXB_Close(); }
