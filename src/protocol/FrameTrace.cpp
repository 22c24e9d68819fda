/*
 * Formats and writes the decoded trace lines. sent and received build each line body through
 * sent_text or received_text: the hex bytes, the code name padded to 28 characters, D0 and D1 as
 * two hex digits, and a verdict. line then prefixes the milliseconds since start and flushes, so
 * the file is current at every moment. The static verdict helpers judge a request by its D0, and
 * an answer by recomputing its CRC and reading its LEN and D0.
 */
#include "FrameTrace.h"

#include "Frame_Protocol_Parser.h"

namespace {
QString hex2(int byte) { return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper(); }

constexpr int D0_INDEX = 4;
constexpr int READ = 1;     // D0 of a read request
constexpr int LENGTH = 2;   // LEN of every frame of this system
constexpr int SUCCESS = 0;  // D0 of an answer that reports success
}  // namespace

FrameTrace::~FrameTrace()
{
    // Only a file opened by open is closed; standard error is never closed here.
    if (owns_file_ && file_)
        std::fclose(file_);
}

bool FrameTrace::open(const QString& path)
{
    if (path.isEmpty())
        return true;
    if (path == QLatin1String("-")) {
        file_ = stderr;
        return true;
    }
    file_ = std::fopen(path.toLocal8Bit().constData(), "w");
    // A failed open leaves file_ null, so every later line writes nothing.
    owns_file_ = file_ != nullptr;
    return file_ != nullptr;
}

void FrameTrace::start() { start_ = std::chrono::steady_clock::now(); }

void FrameTrace::note(const QString& text) { line(QStringLiteral("--"), text); }

void FrameTrace::sent(const QByteArray& frame, const QString& verdict, std::chrono::steady_clock::time_point at)
{
    if (file_)
        line(QStringLiteral("TX"), sent_text(frame, verdict), at);
}

void FrameTrace::received(const FP_Record& record, const QString& verdict)
{
    if (file_ && record.fields.size() == 4)
        line(QStringLiteral("RX"), received_text(record, verdict));
}

QString FrameTrace::sent_text(const QByteArray& frame, const QString& verdict) const
{
    const auto byte_at = [&](int i) {
        // A frame shorter than the index asked for reads 0 there instead of failing.
        return frame.size() > i ? static_cast<int>(static_cast<quint8>(frame.at(i))) : 0;
    };
    return QStringLiteral("%1  %2  D0=%3 D1=%4  %5")
        .arg(hex_bytes(frame), code_name(byte_at(2)).leftJustified(28))
        .arg(hex2(byte_at(4)), hex2(byte_at(5)), verdict);
}

QString FrameTrace::received_text(const FP_Record& record, const QString& verdict) const
{
    if (record.fields.size() != 4)
        return QString();
    return QStringLiteral("%1  %2  D0=%3 D1=%4  %5")
        .arg(hex_bytes(frame_bytes(record)), code_name(record.fields[0]).leftJustified(28))
        .arg(hex2(record.fields[2]), hex2(record.fields[3]), verdict);
}

QString FrameTrace::request_verdict(const QByteArray& frame, bool written)
{
    if (!written)
        return QStringLiteral("NOT SENT");
    // Only a D0 of exactly 1 counts as a read; a frame of four bytes or fewer is reported as a
    // write.
    const bool read = frame.size() > D0_INDEX && static_cast<quint8>(frame.at(D0_INDEX)) == READ;
    return read ? QStringLiteral("read request") : QStringLiteral("write");
}

bool FrameTrace::answer_crc_ok(const FP_Record& record)
{
    // A record without its CRC pair, or without exactly four fields, is judged bad rather than
    // passed.
    if (!record.crc || record.fields.size() != 4)
        return false;
    return Frame_Protocol_Parser::FP_CRC_16bit_to_8_bit(Frame_Protocol_Parser::crc16_mcrf4xx_gen(record.fields)) ==
           *record.crc;
}

bool FrameTrace::answer_status_ok(const FP_Record& record)
{
    return record.fields.size() == 4 && record.fields[1] == LENGTH && record.fields[2] == SUCCESS;
}

QString FrameTrace::answer_verdict(const FP_Record& record)
{
    return QStringLiteral("CRC %1, status %2")
        .arg(answer_crc_ok(record) ? QStringLiteral("ok") : QStringLiteral("BAD"),
             answer_status_ok(record) ? QStringLiteral("ok") : QStringLiteral("FAIL"));
}

QString FrameTrace::open_note(const QString& port, std::chrono::milliseconds settle)
{
    return QStringLiteral("open %1 at 115200 baud, settle %2 ms").arg(port).arg(settle.count());
}

QString FrameTrace::line_text(double ms, const QString& direction, const QString& rest)
{
    // For example, 2008.45 ms prints as "  2008.450 ms", padded to ten characters with three
    // decimals.
    return QStringLiteral("%1 ms  %2  %3").arg(ms, 10, 'f', 3).arg(direction, rest);
}

void FrameTrace::line(const QString& direction, const QString& rest, std::chrono::steady_clock::time_point at)
{
    if (!file_)
        return;
    const double ms = std::chrono::duration<double, std::milli>(at - start_).count();
    const QByteArray text = (line_text(ms, direction, rest) + QLatin1Char('\n')).toUtf8();
    std::fputs(text.constData(), file_);
    std::fflush(file_);
}

QString FrameTrace::code_name(int code) const
{
    const QString name = namer_ ? namer_(code) : QString();
    // A missing namer or an empty name gives "unknown code N", e.g. "unknown code 5".
    return name.isEmpty() ? QStringLiteral("unknown code %1").arg(code) : name;
}

QString FrameTrace::hex_bytes(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ').toUpper()); }

QByteArray FrameTrace::frame_bytes(const FP_Record& record)
{
    // An accepted record came in a frame with these fixed bytes around it.
    QByteArray bytes;
    // at() throws std::out_of_range for fewer than four fields; received_text checks the size
    // before calling this.
    for (int b : {Frame::HEADER_1, Frame::HEADER_2, record.fields.at(0), record.fields.at(1), record.fields.at(2),
                  record.fields.at(3), Frame::TRAILER_1, Frame::TRAILER_2})
        bytes.append(static_cast<char>(b));
    // Without a CRC pair the rebuilt frame is eight bytes, not ten.
    if (record.crc) {
        bytes.append(static_cast<char>((*record.crc)[0]));
        bytes.append(static_cast<char>((*record.crc)[1]));
    }
    return bytes;
}
