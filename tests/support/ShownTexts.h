#pragma once
// The texts a graphics view (a chart) shows and where: every visible text item of its scene,
// in the viewport's coordinates, whatever kind of item draws it.

#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QRect>
#include <QString>

#include <vector>

struct ShownText {
    QString text;
    QRect where;
};

inline std::vector<ShownText> shownTexts(const QGraphicsView& view)
{
    std::vector<ShownText> shown;
    if (!view.scene())
        return shown;
    for (QGraphicsItem* item : view.scene()->items()) {
        if (!item->isVisible() || item->opacity() == 0)
            continue;
        QString text;
        if (auto* rich = dynamic_cast<QGraphicsTextItem*>(item))
            text = rich->toPlainText();
        else if (auto* plain = dynamic_cast<QGraphicsSimpleTextItem*>(item))
            text = plain->text();
        else
            continue;
        shown.push_back({text, view.mapFromScene(item->sceneBoundingRect()).boundingRect()});
    }
    return shown;
}
