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

class Register_Table_Model : public QAbstractTableModel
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

    explicit Register_Table_Model(QObject* parent = nullptr);

    // A new chip, or a new connection to one: every register back to its default, nothing
    // written or read yet.
    void set_chip(const Chip_Map* chip);
    const Chip_Map* chip() const { return chip_; }
    // Editing is offered only while a chip is connected.
    void set_editable(bool editable);

    void console_wrote(int command, int byte, bool sent, const QDateTime& at);
    void chip_read(int command, int byte, bool ok, const QDateTime& at);
    // A snapshot's settings shown beside the chip's, differing fields highlighted; none clears.
    void set_comparison(std::optional<Snapshot> snapshot, const QString& name = QString());
    bool comparing() const { return comparison_.has_value(); }
    // The fields whose value on the pages is not what the chip holds, each with the page's value;
    // they are marked ("chip: 21, page: 14") until the next call, and an empty map clears them.
    void set_page_differences(std::map<const Field_Layout*, int> page_values);
    // The page's value of a field marked as differing from the chip, or nothing.
    std::optional<int> page_value(const Field_Layout& field) const;
    bool differs_from_pages() const { return !page_values_.empty(); }

    // What the table shows for a register now.
    struct Shown {
        int byte = 0;
        Source source = Source::ChipDefault;
        QDateTime at;
    };
    Shown shown(const Register_Layout& layout) const;
    // The byte the console last sent to the register since the chip was identified.
    std::optional<int> written_byte(const Register_Layout& layout) const;
    std::optional<int> read_byte(const Register_Layout& layout) const;
    Check check(const Register_Layout& layout, const Field_Layout& field) const;
    // The registers of the chip, in its order.
    const std::vector<Named_Register>& registers() const { return registers_; }

    // The row of a field, -1 for none; the register and field of a row.
    int row_of(const Register_Layout& layout, const Field_Layout& field) const;
    Named_Register register_at(int row) const;
    const Field_Layout* field_at(int row) const;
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
    void fieldEdited(const Named_Register& reg, const Field_Layout* field, int value);

private:
    struct Row {
        Named_Register reg;
        const Field_Layout* field;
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

    const Named_Register* named(int command) const;
    void register_changed(const Register_Layout& layout);
    QString source_text(const Shown& shown) const;
    QString check_text(const Row& row) const;
    QVariant background(const Row& row) const;
    std::optional<int> compared_value(const Row& row) const;

    const Chip_Map* chip_ = nullptr;
    bool editable_ = false;
    std::vector<Named_Register> registers_;
    std::vector<Row> rows_;
    std::map<const Register_Layout*, State> state_;
    std::optional<Snapshot> comparison_;
    QString comparison_name_;
    std::map<const Field_Layout*, int> page_values_;
};
