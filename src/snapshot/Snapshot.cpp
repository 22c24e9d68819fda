/*
 * Converts register snapshots to and from JSON and checks them against the chip tables. to_json
 * builds an ordered tree through register_json; from_json parses the text, checks the header keys,
 * reads each register entry through read_entry against the named chip's own registers, refuses
 * duplicates, and stores the entries in the chip's register order. load reads the file and hands
 * it to from_json, and every refusal goes through refused, so messages start with the source.
 * unsendable is a separate check on a snapshot already read.
 */
#include "Snapshot.h"

#include "RegisterCatalog.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

SnapshotRead refused(const QString& source, const QString& why)
{
    return SnapshotRead{std::nullopt, QStringLiteral("snapshot %1: %2").arg(source, why)};
}

// A whole number from 0 to `max`; JSON keeps numbers as doubles.
std::optional<int> whole(const QJsonValue& value, int max)
{
    const double number = value.toDouble(-1);
    if (!value.isDouble() || number < 0 || number > max || number != static_cast<int>(number))
        return std::nullopt;
    return static_cast<int>(number);
}

QString must_be_whole(const QString& what, int max)
{
    return QStringLiteral("%1 must be a whole number from 0 to %2").arg(what).arg(max);
}

const NamedRegister* register_named(const std::vector<NamedRegister>& own, const QString& name)
{
    // Only the snapshot's name is uppercased, so outmod finds a mnemonic written OUTMOD; no chip
    // prefix is stripped, so FLZ710_OUTMOD finds nothing.
    for (const NamedRegister& r : own)
        if (name.toUpper() == r.mnemonic())
            return &r;
    return nullptr;
}

// One entry of "registers": its register and byte, checked against the chip and itself.
struct EntryRead {
    std::optional<SnapshotRegister> entry;
    QString error;
};

EntryRead read_entry(const QJsonValue& value, const ChipMap& chip, const std::vector<NamedRegister>& own)
{
    const QJsonObject object = value.toObject();
    const QString name = object.value(QStringLiteral("register")).toString();
    const QString what = QStringLiteral("register %1").arg(name);
    const NamedRegister* reg = register_named(own, name);
    if (!reg)
        return {std::nullopt, QStringLiteral("the %1 has no register \"%2\"").arg(QLatin1String(chip.name), name)};
    // The command code may be left out, but when given it must equal the code of the chip's
    // register of that name.
    if (object.contains(QStringLiteral("command"))) {
        const std::optional<int> command = whole(object.value(QStringLiteral("command")), 255);
        if (!command)
            return {std::nullopt, must_be_whole(what + QStringLiteral(" command"), 255)};
        if (*command != reg->command())
            return {std::nullopt, QStringLiteral("%1 has command %2, the %3's is %4")
                                      .arg(what)
                                      .arg(*command)
                                      .arg(QLatin1String(chip.name))
                                      .arg(reg->command())};
    }
    // Unlike command and fields, the byte is required.
    if (!object.contains(QStringLiteral("byte")))
        return {std::nullopt, QStringLiteral("%1 has no \"byte\"").arg(what)};
    const std::optional<int> byte = whole(object.value(QStringLiteral("byte")), 255);
    if (!byte)
        return {std::nullopt, must_be_whole(what + QStringLiteral(" byte"), 255)};
    // The byte is what goes to the chip; fields, where given, must say the same.
    const QJsonObject fields = object.value(QStringLiteral("fields")).toObject();
    // Field names match case-insensitively, and each given value must equal what the byte holds:
    // byte 164 is 1010 0100, so a field at bits 7:6 must be given as 164 >> 6 = 2.
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const FieldLayout* field = nullptr;
        for (const FieldLayout* f : RegisterNames::fields_of(*reg->layout))
            if (it.key().toUpper() == QLatin1String(f->name))
                field = f;
        if (!field)
            return {std::nullopt, QStringLiteral("%1 has no field \"%2\"").arg(what, it.key())};
        // A value up to 255 passes here even if the field is narrower; one the field cannot hold
        // then differs from held and is refused below.
        const std::optional<int> field_value = whole(it.value(), 255);
        if (!field_value)
            return {std::nullopt, must_be_whole(QStringLiteral("%1 field %2").arg(what, it.key()), 255)};
        const int held = RegisterNames::field_value(*field, *byte);
        if (*field_value != held)
            return {std::nullopt, QStringLiteral("%1 field %2 is %3, but its byte %4 holds %5")
                                      .arg(what, it.key())
                                      .arg(*field_value)
                                      .arg(RegisterNames::byte_text(*byte))
                                      .arg(held)};
    }
    return {SnapshotRegister{*reg, *byte}, QString()};
}

}  // namespace

std::optional<int> Snapshot::byte_of(const RegisterLayout& layout) const
{
    // Looks up by layout address; nullopt when the snapshot has no entry for that register.
    for (const SnapshotRegister& r : registers)
        if (r.reg.layout == &layout)
            return r.byte;
    return std::nullopt;
}

OrderedJson register_json(const NamedRegister& reg, int byte)
{
    // Field values are derived from the byte, so the written fields always agree with it.
    OrderedJson fields = OrderedJson::object();
    for (const FieldLayout* f : RegisterNames::fields_of(*reg.layout))
        fields.add(QLatin1String(f->name), RegisterNames::field_value(*f, byte));
    OrderedJson object = OrderedJson::object();
    object.add(QStringLiteral("register"), reg.mnemonic())
        .add(QStringLiteral("command"), reg.command())
        .add(QStringLiteral("byte"), byte)
        .add(QStringLiteral("fields"), fields);
    return object;
}

OrderedJson Snapshot::to_json() const
{
    OrderedJson list = OrderedJson::array();
    for (const SnapshotRegister& r : registers)
        list.append(register_json(r.reg, r.byte));
    OrderedJson root = OrderedJson::object();
    root.add(QStringLiteral("format"), QLatin1String(FORMAT))
        .add(QStringLiteral("version"), VERSION)
        .add(QStringLiteral("chip"), QLatin1String(chip->name))
        .add(QStringLiteral("device_id"), device_id)
        .add(QStringLiteral("port"), port)
        .add(QStringLiteral("taken_at"), taken_at)
        .add(QStringLiteral("duration_ms"), duration_ms)
        .add(QStringLiteral("registers"), list);
    return root;
}

SnapshotRead Snapshot::from_json(const QByteArray& text, const QString& source)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return refused(source, QStringLiteral("not JSON (%1 at offset %2)").arg(error.errorString()).arg(error.offset));
    // A document whose top level is not an object gives an empty object here, which then fails the
    // format check.
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")).toString() != QLatin1String(FORMAT))
        return refused(source, QStringLiteral("not a snapshot: \"format\" is not \"%1\"").arg(QLatin1String(FORMAT)));
    // toInt(-1) turns a missing or non-integer version into -1, which never equals VERSION; the
    // message shows the raw value through toVariant.
    if (root.value(QStringLiteral("version")).toInt(-1) != VERSION)
        return refused(source, QStringLiteral("version %1 is not the version %2 this tool reads")
                                   .arg(root.value(QStringLiteral("version")).toVariant().toString())
                                   .arg(VERSION));

    Snapshot snapshot;
    const QString chip_name = root.value(QStringLiteral("chip")).toString();
    snapshot.chip = RegisterNames::chip_by_name(chip_name);
    if (!snapshot.chip || chip_name.trimmed().isEmpty())
        return refused(source, QStringLiteral("unknown chip \"%1\"").arg(chip_name));
    // device_id defaults to the chip's own ID and, when given, must be exactly that ID.
    snapshot.device_id = snapshot.chip->devid;
    if (root.contains(QStringLiteral("device_id"))) {
        const std::optional<int> devid = whole(root.value(QStringLiteral("device_id")), 255);
        if (!devid)
            return refused(source, must_be_whole(QStringLiteral("device_id"), 255));
        if (*devid != snapshot.chip->devid)
            return refused(source, QStringLiteral("device_id %1 is not the %2's (%3)")
                                       .arg(RegisterNames::byte_text(*devid), QLatin1String(snapshot.chip->name),
                                            RegisterNames::byte_text(snapshot.chip->devid)));
        snapshot.device_id = *devid;
    }
    // These three keys are not checked: missing or mistyped values become empty or 0 rather than a
    // refusal.
    snapshot.port = root.value(QStringLiteral("port")).toString();
    snapshot.taken_at = root.value(QStringLiteral("taken_at")).toString();
    snapshot.duration_ms = root.value(QStringLiteral("duration_ms")).toInteger();

    const QJsonValue list = root.value(QStringLiteral("registers"));
    if (!list.isArray())
        return refused(source, QStringLiteral("\"registers\" must be a list"));
    if (list.toArray().isEmpty())
        return refused(source, QStringLiteral("it holds no registers"));
    // Entries are read in file order and the first bad one ends the read; duplicates are found by
    // comparing layout addresses.
    const std::vector<NamedRegister> own = RegisterNames::registers_of(*snapshot.chip);
    std::vector<SnapshotRegister> read;
    for (const QJsonValue& value : list.toArray()) {
        const EntryRead entry = read_entry(value, *snapshot.chip, own);
        if (!entry.entry)
            return refused(source, entry.error);
        for (const SnapshotRegister& seen : read)
            if (seen.reg.layout == entry.entry->reg.layout)
                return refused(source, QStringLiteral("register %1 is listed twice").arg(seen.reg.mnemonic()));
        read.push_back(*entry.entry);
    }
    // Rebuilds the list in the chip's register order whatever the file's order; registers the file
    // leaves out stay absent.
    for (const NamedRegister& reg : own)
        for (const SnapshotRegister& entry : read)
            if (entry.reg.layout == reg.layout)
                snapshot.registers.push_back(entry);
    return SnapshotRead{std::move(snapshot), QString()};
}

SnapshotRead Snapshot::load(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened is refused with Qt's error string, the path serving as source.
    if (!file.open(QIODevice::ReadOnly))
        return refused(path, file.errorString());
    return from_json(file.readAll(), path);
}

std::optional<QString> Snapshot::unsendable(const QString& source) const
{
    for (const SnapshotRegister& r : registers) {
        for (const FieldLayout* f : RegisterNames::fields_of(*r.reg.layout)) {
            const int value = RegisterNames::field_value(*f, r.byte);
            // Fields that are not writable pass with any value; the first writable field outside
            // its allowed values ends the check.
            if (RegisterCatalog::is_writable(*f) && !RegisterCatalog::allows(*f, value))
                return QStringLiteral("snapshot %1: %2 %3 is %4, outside its allowed values %5")
                    .arg(source, r.reg.mnemonic(), QLatin1String(f->name))
                    .arg(value)
                    .arg(RegisterCatalog::allowed_text(*f));
        }
    }
    return std::nullopt;
}
