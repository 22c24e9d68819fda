/*
 * Checks Serial_Class, whose instances share a single set of port settings. Constructing an
 * instance resets the baud rate, the port name and exclusive access, but keeps parity and stop
 * bits. A setting that is refused throws SerialPortError and leaves the old value in place. The
 * file also checks the hardware-id text built from USB ids and the discovery of ports by
 * hardware-id prefix through a replaceable port enumerator.
 */
#include "Serial_Class.h"
#include "SerialPortHost.h"
#include "UART_Class.h"

#include <gtest/gtest.h>

TEST(SerialClass, WrappersShareOnePort)
{
    Serial_Class a;
    Serial_Class b;
    a._set_serial_baudrate(57600);
    EXPECT_EQ(b._get_serial_baudrate(), 57600);
    // The text overload parses "115200", and the value is seen through the other wrapper.
    b._set_serial_baudrate(QStringLiteral("115200"));
    EXPECT_EQ(a._get_serial_baudrate(), 115200);
}

TEST(SerialClass, ConstructionResetsStartValuesButNotParityOrStopBits)
{
    Serial_Class a;
    a._set_serial_parity(QStringLiteral("E"));
    a._set_serial_stopbits(2.0);
    a._set_serial_baudrate(115200);
    a._set_serial_port(QStringLiteral("/dev/ttyACM3"));
    // Constructing b resets the start values, and the reset shows through a; parity and stop bits
    // keep the values a set.
    Serial_Class b;
    EXPECT_EQ(a._get_serial_parity(), QStringLiteral("E"));
    EXPECT_EQ(a._get_serial_stopbits(), 2.0);
    EXPECT_EQ(a._get_serial_baudrate(), 9600);
    EXPECT_EQ(a._get_serial_port(), QStringLiteral("COM7"));
    EXPECT_FALSE(a._get_serial_exclusive().has_value());
    // Parity and stop bits survive construction, so they are put back to N and 1 here, or later
    // tests in this process would inherit E and 2.
    a._set_serial_parity(QStringLiteral("N"));
    a._set_serial_stopbits(1.0);
}

TEST(SerialClass, RefusedSettingKeepsPreviousValue)
{
    Serial_Class s;
    s._set_serial_baudrate(19200);
    // Text that is not a number and an unknown parity letter both throw, and 19200 and N stay as
    // they were.
    EXPECT_THROW(s._set_serial_baudrate(QStringLiteral("fast")), SerialPortError);
    EXPECT_THROW(s._set_serial_parity(QStringLiteral("X")), SerialPortError);
    EXPECT_EQ(s._get_serial_baudrate(), 19200);
    EXPECT_EQ(s._get_serial_parity(), QStringLiteral("N"));
}

TEST(SerialClass, HardwareIdTextHasTheUsbIdsInFourUpperCaseDigits)
{
    struct Case {
        std::optional<quint16> vid;
        std::optional<quint16> pid;
        const char* serial;
        const char* text;
    };
    // The ids are printed as four upper-case hex digits (0xabcd gives ABCD, 0x1 gives 0001). "
    // SER=" is added only for a non-empty serial, which is kept exactly as given, lower case
    // included. If either id is missing the text is "n/a".
    const Case cases[] = {
        {0x2341, 0x0043, "75833353035351C0E1E1", "USB VID:PID=2341:0043 SER=75833353035351C0E1E1"},
        {0x0D28, 0x0204, "0240000034544e45", "USB VID:PID=0D28:0204 SER=0240000034544e45"},
        {0x0d28, 0x0204, "", "USB VID:PID=0D28:0204"},
        {0x0403, 0x6001, "A50285BI", "USB VID:PID=0403:6001 SER=A50285BI"},
        {0x0001, 0xabcd, "", "USB VID:PID=0001:ABCD"},
        {std::nullopt, std::nullopt, "", "n/a"},
        {0x2341, std::nullopt, "1", "n/a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = Serial_Class::hardware_id_text(c.vid, c.pid, QString::fromLatin1(c.serial));
        EXPECT_EQ(text.toStdString(), c.text);
    }
}

TEST(SerialClass, HardwareIdPrefixMatchesAtStartOnly)
{
    const std::vector<HardwarePort> ports = {
        {"/dev/ttyACM0", "USB VID:PID=2341:0043 SER=75833353035351C0E1E1"},
        {"/dev/ttyUSB0", "USB VID:PID=0403:6001 SER=A50285BI"},
        {"/dev/ttyS0", "n/a"},
        {"/dev/ttyACM1", "USB VID:PID=0D28:0204 SER=0240000034544e45"},
        {"/dev/ttyX", "PCI USB VID:PID=2341:0043"},  // prefix present, but not at the start
        {"/dev/ttyACM2", "USB VID:PID=2341:0043"},
    };
    QStringList list;
    // A port is appended only when its hardware id starts with the prefix. The list follows the
    // order of the calls and, within a call, the order of the ports: ACM0 and ACM2, then ACM1.
    // /dev/ttyX has the prefix later in its text, so it is left out.
    Serial_Class::append_matching_ports(list, ports, "USB VID:PID=2341:0043");
    Serial_Class::append_matching_ports(list, ports, "USB VID:PID=0D28:0204");
    EXPECT_EQ(list, QStringList({"/dev/ttyACM0", "/dev/ttyACM2", "/dev/ttyACM1"}));
    // Ports already in the list are not appended again, so the size stays 3.
    Serial_Class::append_matching_ports(list, ports, "USB VID:PID=2341:0043");
    EXPECT_EQ(list.size(), 3) << "a second discovery lists nothing twice";
}

TEST(SerialClass, DiscoveryAppendsAndNeverForgetsAPort)
{
    std::vector<HardwarePort> platform = {{"/dev/ttyFAKE0", "USB VID:PID=2341:0043 SER=1"}};
    // The lambda captures platform by reference, so reassigning platform below changes what the
    // next discovery sees.
    Serial_Class::_set_port_enumerator([&] { return platform; });
    Serial_Class s;
    // The list may already hold ports found by earlier tests, so later checks look only past
    // before.size().
    const QStringList before = s._get_comport_list();
    s._set_comport_list("USB VID:PID=2341:0043");
    EXPECT_TRUE(s._get_comport_list().contains("/dev/ttyFAKE0"));

    platform = {{"/dev/ttyFAKE1", "USB VID:PID=2341:0043 SER=2"}};  // first board unplugged
    s._set_comport_list("USB VID:PID=2341:0043");
    const QStringList after = s._get_comport_list();
    // ttyFAKE0 stays in the list after it disappears from the platform, and ttyFAKE1 is appended
    // after it.
    EXPECT_EQ(after.mid(before.size()), QStringList({"/dev/ttyFAKE0", "/dev/ttyFAKE1"}));
    // Clearing the enumerator keeps a lambda that refers to this test's local vector from being
    // called after the test ends.
    Serial_Class::_set_port_enumerator(nullptr);
}
