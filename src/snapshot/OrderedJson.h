#pragma once
// JSON written with its members in the order given, which QJsonObject cannot do (it sorts
// them): a register's fields go highest bit first, as in the text output.

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <vector>

class Ordered_Json {
public:
    static Ordered_Json object();
    static Ordered_Json array();
    // A string, number, boolean or null.
    static Ordered_Json value(const QJsonValue& value);

    // Objects: a member, after those added before it.
    Ordered_Json& add(const QString& key, const Ordered_Json& member);
    Ordered_Json& add(const QString& key, const QJsonValue& member) { return add(key, value(member)); }
    // Arrays: an item at the end.
    Ordered_Json& append(const Ordered_Json& item);
    Ordered_Json& append(const QJsonValue& item) { return append(value(item)); }

    // Indented as QJsonDocument indents (four spaces, a line feed at the end), or on one line.
    QByteArray indented() const;
    QByteArray compact() const;

private:
    enum class Kind { Value, Object, Array };
    explicit Ordered_Json(Kind kind) : kind_(kind) {}
    void write(QByteArray& out, int depth, bool indent) const;

    Kind kind_;
    QJsonValue value_;
    std::vector<QString> keys_;          // objects
    std::vector<Ordered_Json> members_;  // objects and arrays
};
