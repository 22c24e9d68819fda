/*
 * Presents a chip's registers as a flat table with one row per field, in register order; a
 * register's own columns fill only the first row of its fields. For each register the model keeps
 * the console's last write and the chip's last answer, each with its time. shown picks the newer
 * of the two, or the catalog default when there is neither. The Check column and the cell colours
 * compare that value with the write, with what the page shows and with a loaded snapshot. An edit
 * is not stored in the model: setData only emits fieldEdited, and the cell changes once
 * console_wrote or chip_read reports the new byte.
 */
#include "RegisterTableModel.h"

#include "RegisterCatalog.h"

#include <QBrush>
#include <QColor>

namespace {

const QColor kDiffers("#F8D7DA");     // the chip does not hold what the console wrote or the page shows
const QColor kFileDiffers("#FFF3CD");  // a compared snapshot says otherwise
// Text colour for a field whose read-back matches what the console wrote.
const QColor kAsWritten("#1E7B34");
const QColor kQuiet("#7A7A7A");       // what the user cannot change

QString bits_of(int byte)
{
    // Takes the low eight bits, padded with zeros and split into two groups of four: 0xA5 gives
    // "1010 0101", 5 gives "0000 0101" and 0x1A5 also gives "1010 0101".
    const QString bits = QStringLiteral("%1").arg(byte & 0xFF, 8, 2, QLatin1Char('0'));
    return bits.left(4) + QLatin1Char(' ') + bits.mid(4);
}

// Only the time of day is shown, with no date.
QString time_text(const QDateTime& at) { return at.toString(QStringLiteral("HH:mm:ss")); }

}  // namespace

RegisterTableModel::RegisterTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void RegisterTableModel::set_chip(const ChipMap* chip)
{
    // A reset is needed because the row count changes. The comparison and the page values belong
    // to the old chip and are dropped with it. A null chip leaves an empty table.
    beginResetModel();
    chip_ = chip;
    registers_.clear();
    rows_.clear();
    state_.clear();
    comparison_.reset();
    comparison_name_.clear();
    page_values_.clear();
    if (chip_) {
        registers_ = RegisterNames::registers_of(*chip_);
        for (const NamedRegister& reg : registers_) {
            // The first field row of each register is flagged, so rows_[0] always starts a
            // register; register_spans relies on this. A register with no fields gets no rows.
            bool first = true;
            for (const FieldLayout* f : RegisterNames::fields_of(*reg.layout)) {
                rows_.push_back({reg, f, first});
                first = false;
            }
        }
    }
    endResetModel();
}

void RegisterTableModel::set_editable(bool editable)
{
    // An unchanged setting raises no repaint. Only the Value column's editability depends on this
    // flag.
    if (editable_ == editable)
        return;
    editable_ = editable;
    if (!rows_.empty())
        emit dataChanged(index(0, ValueColumn), index(rowCount() - 1, ValueColumn));
}

const NamedRegister* RegisterTableModel::named(int command) const
{
    // Linear search; the first register with a matching command wins.
    for (const NamedRegister& reg : registers_)
        if (reg.command() == command)
            return &reg;
    return nullptr;
}

void RegisterTableModel::console_wrote(int command, int byte, bool sent, const QDateTime& at)
{
    const NamedRegister* reg = named(command);
    // A write that did not go out changes nothing on the chip.
    if (!reg || !sent)
        return;
    state_[reg->layout].written = Written{byte, sent, at};
    register_changed(*reg->layout);
}

void RegisterTableModel::chip_read(int command, int byte, bool ok, const QDateTime& at)
{
    const NamedRegister* reg = named(command);
    // A failed read leaves the earlier answer in place.
    if (!reg || !ok)
        return;
    state_[reg->layout].read = Read{byte, ok, at};
    register_changed(*reg->layout);
}

void RegisterTableModel::set_comparison(std::optional<Snapshot> snapshot, const QString& name)
{
    comparison_ = std::move(snapshot);
    comparison_name_ = name;
    // Every cell may change colour or check text. The Check header changes too, since its text
    // depends on comparing().
    if (!rows_.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, COLUMN_COUNT - 1));
    emit headerDataChanged(Qt::Horizontal, CheckColumn, CheckColumn);
}

void RegisterTableModel::set_page_differences(std::map<const FieldLayout*, int> page_values)
{
    // An identical map raises no signal, so repeated updates with the same differences do not
    // repaint.
    if (page_values == page_values_)
        return;
    page_values_ = std::move(page_values);
    if (!rows_.empty())
        emit dataChanged(index(0, ValueColumn), index(rowCount() - 1, CheckColumn));
}

std::optional<int> RegisterTableModel::page_value(const FieldLayout& field) const
{
    const auto found = page_values_.find(&field);
    if (found == page_values_.end())
        return std::nullopt;
    return found->second;
}

RegisterTableModel::Shown RegisterTableModel::shown(const RegisterLayout& layout) const
{
    const auto found = state_.find(&layout);
    // When the write and the read carry the same time, the chip's answer is shown, because of the
    // >=.
    if (found != state_.end()) {
        const State& state = found->second;
        // The newer of the console's write and the chip's answer.
        if (state.read && (!state.written || state.read->at >= state.written->at))
            return {state.read->byte, Source::Chip, state.read->at};
        if (state.written)
            return {state.written->byte, Source::Console, state.written->at};
    }
    // A register with neither a write nor a read shows the catalog default with a null time.
    return {RegisterCatalog::default_byte(layout), Source::ChipDefault, QDateTime()};
}

std::optional<int> RegisterTableModel::written_byte(const RegisterLayout& layout) const
{
    const auto found = state_.find(&layout);
    if (found == state_.end() || !found->second.written)
        return std::nullopt;
    return found->second.written->byte;
}

std::optional<int> RegisterTableModel::read_byte(const RegisterLayout& layout) const
{
    const auto found = state_.find(&layout);
    if (found == state_.end() || !found->second.read)
        return std::nullopt;
    return found->second.read->byte;
}

RegisterTableModel::Check RegisterTableModel::check(const RegisterLayout& layout, const FieldLayout& field) const
{
    const auto found = state_.find(&layout);
    // Only kept settings get a check; measured or transient fields always give None.
    if (found == state_.end() || !RegisterCatalog::is_kept_setting(field))
        return Check::None;
    const State& state = found->second;
    // Only a read made after the write says what became of it.
    if (!state.written || !state.read || state.read->at < state.written->at)
        return Check::None;
    // Only the field's own bits are compared. If a write of 0x0F reads back as 0x1F, a field in
    // the low four bits is AsWritten even though the byte differs.
    return RegisterNames::field_value(field, state.written->byte) == RegisterNames::field_value(field, state.read->byte)
               ? Check::AsWritten
               : Check::Differs;
}

int RegisterTableModel::row_of(const RegisterLayout& layout, const FieldLayout& field) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].reg.layout == &layout && rows_[i].field == &field)
            return static_cast<int>(i);
    // -1 when the field is not a row of this register in the current chip.
    return -1;
}

NamedRegister RegisterTableModel::register_at(int row) const { return rows_.at(std::size_t(row)).reg; }

const FieldLayout* RegisterTableModel::field_at(int row) const { return rows_.at(std::size_t(row)).field; }

// One pair per register: its first row and its number of rows. Registers of three and two fields
// give (0,3) and (3,2); an empty table gives no pairs.
std::vector<std::pair<int, int>> RegisterTableModel::register_spans() const
{
    std::vector<std::pair<int, int>> spans;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].first)
            spans.emplace_back(static_cast<int>(i), 0);
        ++spans.back().second;
    }
    return spans;
}

void RegisterTableModel::register_changed(const RegisterLayout& layout)
{
    // A register's rows are contiguous because set_chip appends them together, so first..last
    // covers exactly its rows across every column.
    int first = -1;
    int last = -1;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].reg.layout != &layout)
            continue;
        if (first < 0)
            first = static_cast<int>(i);
        last = static_cast<int>(i);
    }
    if (first >= 0)
        emit dataChanged(index(first, 0), index(last, COLUMN_COUNT - 1));
}

int RegisterTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RegisterTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : COLUMN_COUNT; }

QVariant RegisterTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case RegisterColumn: return QStringLiteral("Register");
    case CodeColumn: return QStringLiteral("Code");
    case ByteColumn: return QStringLiteral("Byte");
    case FieldColumn: return QStringLiteral("Field");
    case BitsColumn: return QStringLiteral("Bits");
    case ValueColumn: return QStringLiteral("Value");
    case SourceColumn: return QStringLiteral("Source");
    case CheckColumn: return comparing() ? QStringLiteral("Check / file") : QStringLiteral("Check");
    default: return QVariant();
    }
}

Qt::ItemFlags RegisterTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Row& row = rows_.at(std::size_t(index.row()));
    // Only a Value cell can be edited: while editable_, for a writable field of a loadable
    // register.
    if (index.column() == ValueColumn && editable_ && RegisterCatalog::is_writable(*row.field) &&
        RegisterMaps::loadable(*row.reg.layout))
        flags |= Qt::ItemIsEditable;
    return flags;
}

std::optional<int> RegisterTableModel::compared_value(const Row& row) const
{
    // A snapshot is compared only for kept settings, and only when it holds a byte for this
    // register.
    if (!comparison_ || !RegisterCatalog::is_kept_setting(*row.field))
        return std::nullopt;
    const std::optional<int> byte = comparison_->byte_of(*row.reg.layout);
    if (!byte)
        return std::nullopt;
    return RegisterNames::field_value(*row.field, *byte);
}

QString RegisterTableModel::source_text(const Shown& shown) const
{
    switch (shown.source) {
    case Source::Console: return QStringLiteral("set by the console %1").arg(time_text(shown.at));
    case Source::Chip: return QStringLiteral("read from the chip %1").arg(time_text(shown.at));
    case Source::ChipDefault: break;
    }
    return QStringLiteral("chip default");
}

QString RegisterTableModel::check_text(const Row& row) const
{
    const FieldLayout& field = *row.field;
    // The text is chosen in this order: read-only register, measured, write-only, snapshot
    // difference, page difference, then the write/read check. A field the page shows as 2 while
    // the chip holds 1 reads "chip: 1, page: 2".
    if (!RegisterMaps::loadable(*row.reg.layout))
        return QStringLiteral("read-only");
    if (RegisterCatalog::is_reading(field))
        return QStringLiteral("measured");
    if (field.use == FieldUse::Written)
        return QStringLiteral("write-only");
    const int value = RegisterNames::field_value(field, shown(*row.reg.layout).byte);
    if (const std::optional<int> file = compared_value(row); file && *file != value)
        return QStringLiteral("file: %1").arg(*file);
    if (const std::optional<int> page = page_value(field))
        return QStringLiteral("chip: %1, page: %2").arg(value).arg(*page);
    switch (check(*row.reg.layout, field)) {
    case Check::AsWritten: return QStringLiteral("as written");
    case Check::Differs:
        // Differs is returned only when a write exists, so written_byte has a value here.
        return QStringLiteral("wrote %1").arg(RegisterNames::field_value(field, *written_byte(*row.reg.layout)));
    case Check::None: break;
    }
    return QString();
}

QVariant RegisterTableModel::background(const Row& row) const
{
    // A snapshot difference (yellow) takes precedence over a page or read-back difference (pink).
    // With neither, no brush is returned and the view's default applies.
    const int value = RegisterNames::field_value(*row.field, shown(*row.reg.layout).byte);
    if (const std::optional<int> file = compared_value(row); file && *file != value)
        return QBrush(kFileDiffers);
    if (page_value(*row.field) || check(*row.reg.layout, *row.field) == Check::Differs)
        return QBrush(kDiffers);
    return QVariant();
}

QVariant RegisterTableModel::data(const QModelIndex& index, int role) const
{
    // Guards against an index beyond the rows, for example one still held across a reset.
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const Row& row = rows_.at(std::size_t(index.row()));
    const NamedRegister& reg = row.reg;
    const FieldLayout& field = *row.field;
    const Shown now = shown(*reg.layout);
    const int value = RegisterNames::field_value(field, now.byte);
    const int column = index.column();

    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (column) {
        case RegisterColumn: return row.first ? reg.mnemonic() : QString();
        // Two lowercase hex digits: command 5 gives "0x05" and 42 gives "0x2a".
        case CodeColumn: return row.first ? QStringLiteral("0x%1").arg(reg.command(), 2, 16, QLatin1Char('0')) : QString();
        case ByteColumn:
            return row.first ? QStringLiteral("%1  %2").arg(RegisterNames::byte_text(now.byte), bits_of(now.byte))
                             : QString();
        case FieldColumn: return QLatin1String(field.name);
        case BitsColumn: return RegisterCatalog::bits_text(field);
        // The editor gets an integer, while the display gets text.
        case ValueColumn: return role == Qt::EditRole ? QVariant(value) : QVariant(QString::number(value));
        case SourceColumn: return row.first ? source_text(now) : QString();
        case CheckColumn: return check_text(row);
        default: return QVariant();
        }
    }
    if (role == Qt::ToolTipRole) {
        switch (column) {
        case RegisterColumn:
        case CodeColumn:
            // For example "NAME, command 5, read-only" for a register that cannot be loaded.
            return QStringLiteral("%1, command %2%3")
                .arg(QLatin1String(reg.layout->command))
                .arg(reg.command())
                .arg(RegisterMaps::loadable(*reg.layout) ? QString() : QStringLiteral(", read-only"));
        case FieldColumn:
        case BitsColumn:
        case ValueColumn:
            return QStringLiteral("%1\nallowed: %2")
                .arg(field.meaning ? QLatin1String(field.meaning) : QString(), RegisterCatalog::allowed_text(field));
        case CheckColumn:
            // The tool tip's precedence differs from check_text: page difference first, then the
            // read-back difference, then the snapshot. Differs guarantees both a write and a read,
            // so the two dereferences below have values.
            if (const std::optional<int> page = page_value(field))
                return QStringLiteral("The chip holds %1; the page shows %2").arg(value).arg(*page);
            if (check(*reg.layout, field) == Check::Differs)
                return QStringLiteral("The console wrote %1, the chip holds %2")
                    .arg(RegisterNames::field_value(field, *written_byte(*reg.layout)))
                    .arg(RegisterNames::field_value(field, *read_byte(*reg.layout)));
            if (const std::optional<int> file = compared_value(row); file && *file != value)
                return QStringLiteral("%1 holds %2, the chip %3").arg(comparison_name_).arg(*file).arg(value);
            return QVariant();
        default: return QVariant();
        }
    }
    if (role == MaximumRole && column == ValueColumn)
        return RegisterNames::field_max(field);
    if (role == Qt::BackgroundRole && (column == ValueColumn || column == CheckColumn))
        return background(row);
    if (role == Qt::ForegroundRole) {
        // Green only when the read-back matches the write and the page shows nothing different.
        if (column == CheckColumn && check(*reg.layout, field) == Check::AsWritten && !page_value(field))
            return QBrush(kAsWritten);
        if ((column == ValueColumn || column == CheckColumn) &&
            (!RegisterCatalog::is_writable(field) || !RegisterMaps::loadable(*reg.layout)))
            return QBrush(kQuiet);
    }
    if (role == Qt::TextAlignmentRole) {
        if (column == ValueColumn || column == BitsColumn)
            return int(Qt::AlignCenter);
        // A register's name, source, byte and code head the rows of its fields.
        if (column == RegisterColumn || column == SourceColumn || column == ByteColumn || column == CodeColumn)
            return int(Qt::AlignLeft | Qt::AlignTop);
    }
    return QVariant();
}

bool RegisterTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Rejects the same cells flags does not mark editable.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    bool number = false;
    const int typed = value.toInt(&number);
    // Text that is not a number, such as "abc", is refused and the cell keeps its value.
    if (!number)
        return false;
    const Row& row = rows_.at(std::size_t(index.row()));
    // The model does not store the value; the cell shows it only after the console reports the
    // write.
    emit fieldEdited(row.reg, row.field, typed);
    return true;
}
