#include "OrderedJson.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// A scalar as QJsonDocument writes it: the one item of an array, without the brackets.
QByteArray scalar(const QJsonValue& value)
{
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

Ordered_Json Ordered_Json::object() { return Ordered_Json(Kind::Object); }

Ordered_Json Ordered_Json::array() { return Ordered_Json(Kind::Array); }

Ordered_Json Ordered_Json::value(const QJsonValue& value)
{
    Ordered_Json node(Kind::Value);
    node.value_ = value;
    return node;
}

Ordered_Json& Ordered_Json::add(const QString& key, const Ordered_Json& member)
{
    keys_.push_back(key);
    members_.push_back(member);
    return *this;
}

Ordered_Json& Ordered_Json::append(const Ordered_Json& item)
{
    members_.push_back(item);
    return *this;
}

QByteArray Ordered_Json::indented() const
{
    QByteArray out;
    write(out, 0, true);
    return out + '\n';
}

QByteArray Ordered_Json::compact() const
{
    QByteArray out;
    write(out, 0, false);
    return out;
}

void Ordered_Json::write(QByteArray& out, int depth, bool indent) const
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
    if (!members_.empty())
        newline(out, depth, indent);
    out += object ? '}' : ']';
}
