/*
 * Converts register snapshots to and from JSON and to text lines. to_json writes the header values
 * and one object per register through register_json. from_json checks the format and version,
 * finds the chip by name, then checks each register entry against that chip's layouts: the name
 * must be known and not repeated, any command must match, the byte must be from 0 to 255, and any
 * fields must agree with the byte. It then puts the entries in the chip's register order. load
 * reads a file and passes it to from_json with the path as the source, and every rejection is a
 * usage error starting "snapshot SOURCE:".
 */
#include "Snapshot.h"

#include "CtlError.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

// Never returns; the callers' checks rely on it always throwing.
[[noreturn]] void refuse(const QString& source, const QString& why)
{
    throw Ctl_Error(Exit_Code::USAGE, QStringLiteral("snapshot %1: %2").arg(source, why));
}

// A whole number from 0 to `max`; JSON keeps numbers as doubles.
int whole(const QJsonValue& value, int max, const QString& source, const QString& what)
{
    const double number = value.toDouble(-1);
    if (!value.isDouble() || number < 0 || number > max || number != static_cast<int>(number))
        refuse(source, QStringLiteral("%1 must be a whole number from 0 to %2").arg(what).arg(max));
    return static_cast<int>(number);
}

}  // namespace

// A linear search by layout address; nullopt when the snapshot lacks that register.
std::optional<int> Snapshot::byte_of(const Register_Layout& layout) const
{
    for (const Snapshot_Register& r : registers)
        if (r.reg.layout == &layout)
            return r.byte;
    return std::nullopt;
}

QJsonObject register_json(const Named_Register& reg, int byte)
{
    QJsonObject fields;
    for (const Field_Layout* f : Register_Names::fields_of(*reg.layout))
        fields.insert(QLatin1String(f->name), Register_Names::field_value(*f, byte));
    return QJsonObject{{QStringLiteral("register"), QLatin1String(reg.layout->mnemonic)},
                       {QStringLiteral("command"), reg.command()},
                       {QStringLiteral("byte"), byte},
                       {QStringLiteral("fields"), fields}};
}

QString register_line(const Named_Register& reg, int byte)
{
    QStringList fields;
    for (const Field_Layout* f : Register_Names::fields_of(*reg.layout))
        fields << QStringLiteral("%1=%2").arg(QLatin1String(f->name)).arg(Register_Names::field_value(*f, byte));
    // The mnemonic is padded to 10 and the command right-aligned to width 3, which lines up under
    // run_dump's "REGISTER   CMD  BYTE  FIELDS" header.
    return QStringLiteral("%1 %2  %3  %4")
        .arg(QString(QLatin1String(reg.layout->mnemonic)).leftJustified(10))
        .arg(reg.command(), 3)
        .arg(Register_Names::byte_text(byte), fields.join(QLatin1Char(' ')));
}

QJsonObject Snapshot::to_json() const
{
    QJsonArray list;
    for (const Snapshot_Register& r : registers)
        list.append(register_json(r.reg, r.byte));
    return QJsonObject{{QStringLiteral("format"), QLatin1String(FORMAT)},
                       {QStringLiteral("version"), VERSION},
                       {QStringLiteral("chip"), QLatin1String(chip->name)},
                       {QStringLiteral("device_id"), device_id},
                       {QStringLiteral("port"), port},
                       {QStringLiteral("taken_at"), taken_at},
                       {QStringLiteral("duration_ms"), duration_ms},
                       {QStringLiteral("registers"), list}};
}

Snapshot Snapshot::from_json(const QByteArray& text, const QString& source)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        refuse(source, QStringLiteral("not JSON (%1 at offset %2)").arg(error.errorString()).arg(error.offset));
    // A document that is not an object gives an empty object here, so the format check then
    // refuses it.
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")).toString() != QLatin1String(FORMAT))
        refuse(source, QStringLiteral("not a snapshot: \"format\" is not \"%1\"").arg(QLatin1String(FORMAT)));
    // toInt(-1) makes a missing or non-integer version -1, which never equals VERSION.
    if (root.value(QStringLiteral("version")).toInt(-1) != VERSION)
        refuse(source, QStringLiteral("version %1 is not the version %2 this tool reads")
                           .arg(root.value(QStringLiteral("version")).toVariant().toString())
                           .arg(VERSION));

    Snapshot snapshot;
    const QString chip_name = root.value(QStringLiteral("chip")).toString();
    snapshot.chip = Register_Names::chip_by_name(chip_name);
    if (!snapshot.chip)
        refuse(source, QStringLiteral("unknown chip \"%1\"").arg(chip_name));
    // device_id is optional and defaults to the chip's devid; when given it must be from 0 to 255.
    snapshot.device_id = root.contains(QStringLiteral("device_id"))
                             ? whole(root.value(QStringLiteral("device_id")), 255, source, QStringLiteral("device_id"))
                             : snapshot.chip->devid;
    // port, taken_at and duration_ms are not checked; when missing they become empty strings and
    // 0.
    snapshot.port = root.value(QStringLiteral("port")).toString();
    snapshot.taken_at = root.value(QStringLiteral("taken_at")).toString();
    snapshot.duration_ms = root.value(QStringLiteral("duration_ms")).toInteger();

    const QJsonValue list = root.value(QStringLiteral("registers"));
    if (!list.isArray())
        refuse(source, QStringLiteral("\"registers\" must be a list"));
    std::vector<std::pair<Named_Register, int>> read;
    // An entry that is not an object becomes empty, gives the name "", and is refused as an
    // unknown register.
    for (const QJsonValue& entry : list.toArray()) {
        const QJsonObject object = entry.toObject();
        const QString name = object.value(QStringLiteral("register")).toString();
        const QString what = QStringLiteral("register %1").arg(name);
        const Named_Register* reg = nullptr;
        // reg points into own, which is rebuilt for each entry, so *reg is copied into read before
        // the next iteration.
        const std::vector<Named_Register> own = Register_Names::registers_of(*snapshot.chip);
        for (const Named_Register& r : own)
            if (name.toUpper() == QLatin1String(r.layout->mnemonic))
                reg = &r;
        if (!reg)
            refuse(source, QStringLiteral("the %1 has no register \"%2\"").arg(QLatin1String(snapshot.chip->name), name));
        for (const auto& seen : read)
            if (seen.first.layout == reg->layout)
                refuse(source, QStringLiteral("%1 is listed twice").arg(what));
        // command is optional; when given it must be a whole number from 0 to 255 and equal the
        // chip's code.
        if (object.contains(QStringLiteral("command")) &&
            whole(object.value(QStringLiteral("command")), 255, source, what + QStringLiteral(" command")) !=
                reg->command())
            refuse(source, QStringLiteral("%1 has command %2, the %3's is %4")
                               .arg(what)
                               .arg(object.value(QStringLiteral("command")).toInt())
                               .arg(QLatin1String(snapshot.chip->name))
                               .arg(reg->command()));
        if (!object.contains(QStringLiteral("byte")))
            refuse(source, QStringLiteral("%1 has no \"byte\"").arg(what));
        const int byte = whole(object.value(QStringLiteral("byte")), 255, source, what + QStringLiteral(" byte"));
        // The byte is what goes to the chip; fields, where given, must say the same.
        const QJsonObject fields = object.value(QStringLiteral("fields")).toObject();
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const Field_Layout* field = nullptr;
            for (const Field_Layout* f : Register_Names::fields_of(*reg->layout))
                if (it.key().toUpper() == QLatin1String(f->name))
                    field = f;
            if (!field)
                refuse(source, QStringLiteral("%1 has no field \"%2\"").arg(what, it.key()));
            const int value = whole(it.value(), 255, source, QStringLiteral("%1 field %2").arg(what, it.key()));
            if (value != Register_Names::field_value(*field, byte))
                refuse(source, QStringLiteral("%1 field %2 is %3, but its byte %4 holds %5")
                                   .arg(what, it.key())
                                   .arg(value)
                                   .arg(Register_Names::byte_text(byte))
                                   .arg(Register_Names::field_value(*field, byte)));
        }
        read.emplace_back(*reg, byte);
    }
    // The outer loop over the chip's registers puts snapshot.registers in chip order, whatever the
    // file's order; registers missing from the file stay missing.
    for (const Named_Register& reg : Register_Names::registers_of(*snapshot.chip))
        for (const auto& entry : read)
            if (entry.first.layout == reg.layout)
                snapshot.registers.push_back({reg, entry.second});
    return snapshot;
}

Snapshot Snapshot::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        refuse(path, file.errorString());
    return from_json(file.readAll(), path);
}
