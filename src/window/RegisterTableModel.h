#pragma once
// The Registers page's table: one row per field of every register of the identified chip, with
// the register's name, command code and byte, the field's bits and value, where that value comes
// from (set by the console, read from the chip, the chip's default) and when, and whether the
// chip holds what the console wrote and what the pages show. It shows; it writes nothing: an edit
// is handed on as fieldEdited, and the page decides.

#include "RegisterNames.h"
#include "Snapshot.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QString>

#include <map>
#include <optional>
#include <vector>

class RegisterTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // What a user looks at first stands first: the page is narrow and the table scrolls sideways.
    enum Column { RegisterColumn, FieldColumn, BitsColumn, ValueColumn, CheckColumn, SourceColumn, ByteColumn,
                  CodeColumn, COLUMN_COUNT };
    enum class Source { ChipDefault, Console, Chip };
    // A field's verdict after the chip was read back: it holds what the console wrote or not.
    enum class Check { None, AsWritten, Differs };
    // The value column's largest number, for its editor.
    static constexpr int MaximumRole = Qt::UserRole + 1;

    explicit RegisterTableModel(QObject* parent = nullptr);

    // A new chip, or a new connection to one: every register back to its default, nothing
    // written or read yet.
    void set_chip(const ChipMap* chip);
    const ChipMap* chip() const { return chip_; }
    // Editing is offered only while a chip is connected.
    void set_editable(bool editable);

    void console_wrote(int command, int byte, bool sent, const QDateTime& at);
    void chip_read(int command, int byte, bool ok, const QDateTime& at);
    // A snapshot's settings shown beside the chip's, differing fields highlighted; none clears.
    void set_comparison(std::optional<Snapshot> snapshot, const QString& name = QString());
    bool comparing() const { return comparison_.has_value(); }
    // The fields whose value on the pages is not what the chip holds, each with the page's value;
    // they are marked ("chip: 21, page: 14") until the next call, and an empty map clears them.
    void set_page_differences(std::map<const FieldLayout*, int> page_values);
    // The page's value of a field marked as differing from the chip, or nothing.
    std::optional<int> page_value(const FieldLayout& field) const;
    bool differs_from_pages() const { return !page_values_.empty(); }

    // What the table shows for a register now.
    struct Shown {
        int byte = 0;
        Source source = Source::ChipDefault;
        QDateTime at;
    };
    Shown shown(const RegisterLayout& layout) const;
    // The byte the console last sent to the register since the chip was identified.
    std::optional<int> written_byte(const RegisterLayout& layout) const;
    std::optional<int> read_byte(const RegisterLayout& layout) const;
    Check check(const RegisterLayout& layout, const FieldLayout& field) const;
    // The registers of the chip, in its order.
    const std::vector<NamedRegister>& registers() const { return registers_; }

    // The row of a field, -1 for none; the register and field of a row.
    int row_of(const RegisterLayout& layout, const FieldLayout& field) const;
    NamedRegister register_at(int row) const;
    const FieldLayout* field_at(int row) const;
    // The first row of each register and how many rows it has, for the view's spans.
    std::vector<std::pair<int, int>> register_spans() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // The user typed a new value for a field; nothing has been checked or written yet.
    void fieldEdited(const NamedRegister& reg, const FieldLayout* field, int value);

private:
    struct Row {
        NamedRegister reg;
        const FieldLayout* field;
        bool first;  // the register's first row
    };
    struct Written {
        int byte;
        bool sent;
        QDateTime at;
    };
    struct Read {
        int byte;
        bool ok;
        QDateTime at;
    };
    struct State {
        std::optional<Written> written;
        std::optional<Read> read;
    };

    const NamedRegister* named(int command) const;
    void register_changed(const RegisterLayout& layout);
    QString source_text(const Shown& shown) const;
    QString check_text(const Row& row) const;
    QVariant background(const Row& row) const;
    std::optional<int> compared_value(const Row& row) const;

    const ChipMap* chip_ = nullptr;
    bool editable_ = false;
    std::vector<NamedRegister> registers_;
    std::vector<Row> rows_;
    std::map<const RegisterLayout*, State> state_;
    std::optional<Snapshot> comparison_;
    QString comparison_name_;
    std::map<const FieldLayout*, int> page_values_;
};
