/*
 * Writes a JSON tree whose object members keep the order they were added in, laid out as
 * QJsonDocument lays out its own output. Objects keep keys_ and members_ as parallel lists, arrays
 * use members_ only, and write recurses through them, passing the depth that sets the indentation.
 */
#include "OrderedJson.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// A scalar as QJsonDocument writes it: the one item of an array, without the brackets.
QByteArray scalar(const QJsonValue& value)
{
    // Going through a one-item array lets Qt quote and escape strings and format numbers; mid then
    // drops the two brackets around the item.
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

void newline(QByteArray& out, int depth, bool indent)
{
    if (!indent)
        return;
    out += '\n';
    out += QByteArray(4 * depth, ' ');
}

}  // namespace

OrderedJson OrderedJson::object() { return OrderedJson(Kind::Object); }

OrderedJson OrderedJson::array() { return OrderedJson(Kind::Array); }

OrderedJson OrderedJson::value(const QJsonValue& value)
{
    OrderedJson node(Kind::Value);
    node.value_ = value;
    return node;
}

OrderedJson& OrderedJson::add(const QString& key, const OrderedJson& member)
{
    keys_.push_back(key);
    members_.push_back(member);
    return *this;
}

OrderedJson& OrderedJson::append(const OrderedJson& item)
{
    members_.push_back(item);
    return *this;
}

QByteArray OrderedJson::indented() const
{
    QByteArray out;
    write(out, 0, true);
    return out + '\n';
}

QByteArray OrderedJson::compact() const
{
    QByteArray out;
    write(out, 0, false);
    return out;
}

void OrderedJson::write(QByteArray& out, int depth, bool indent) const
{
    if (kind_ == Kind::Value) {
        out += scalar(value_);
        return;
    }
    const bool object = kind_ == Kind::Object;
    out += object ? '{' : '[';
    for (std::size_t i = 0; i < members_.size(); ++i) {
        if (i > 0)
            out += ',';
        newline(out, depth + 1, indent);
        if (object) {
            out += scalar(keys_[i]);
            out += indent ? ": " : ":";
        }
        members_[i].write(out, depth + 1, indent);
    }
    // An empty object or array stays on one line as {} or [], with no line break inside.
    if (!members_.empty())
        newline(out, depth, indent);
    out += object ? '}' : ']';
}
