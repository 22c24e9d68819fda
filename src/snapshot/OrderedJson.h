#pragma once
// JSON written with its members in the order given, which QJsonObject cannot do (it sorts
// them): a register's fields go highest bit first, as in the text output.

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <vector>

class OrderedJson {
public:
    static OrderedJson object();
    static OrderedJson array();
    // A string, number, boolean or null.
    static OrderedJson value(const QJsonValue& value);

    // Objects: a member, after those added before it.
    OrderedJson& add(const QString& key, const OrderedJson& member);
    OrderedJson& add(const QString& key, const QJsonValue& member) { return add(key, value(member)); }
    // Arrays: an item at the end.
    OrderedJson& append(const OrderedJson& item);
    OrderedJson& append(const QJsonValue& item) { return append(value(item)); }

    // Indented as QJsonDocument indents (four spaces, a line feed at the end), or on one line.
    QByteArray indented() const;
    QByteArray compact() const;

private:
    enum class Kind { Value, Object, Array };
    explicit OrderedJson(Kind kind) : kind_(kind) {}
    void write(QByteArray& out, int depth, bool indent) const;

    Kind kind_;
    QJsonValue value_;
    std::vector<QString> keys_;          // objects
    std::vector<OrderedJson> members_;  // objects and arrays
};
