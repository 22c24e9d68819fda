// gui-images: paints the console's own artwork into GUI_Images/ (or the folder given):
// the window icon, the two header wordmarks, the divider lines and the list arrows.
// Run at set-up by scripts/build.sh; the pictures are not kept in the repository.
//   gui-images [DIR]          the console's images
//   gui-images --icons DIR    the desktop icon at each size, as DIR/<N>x<N>/apps/flz7xx-gui.png
//                             (DIR being an icon theme such as share/icons/hicolor)

#include <QByteArray>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

const QColor kAccent("#1A69B3");
const QColor kInk("#2B2F36");

// A flash bolt inside the box, the console's mark.
QPainterPath bolt(const QRectF& box)
{
    const auto p = [&](qreal x, qreal y) { return QPointF(box.left() + x * box.width(), box.top() + y * box.height()); };
    QPainterPath path;
    path.moveTo(p(0.58, 0.00));
    path.lineTo(p(0.12, 0.58));
    path.lineTo(p(0.46, 0.58));
    path.lineTo(p(0.36, 1.00));
    path.lineTo(p(0.88, 0.38));
    path.lineTo(p(0.53, 0.38));
    path.closeSubpath();
    return path;
}

bool save(const QDir& folder, const char* name, int width, int height, const std::function<void(QPainter&)>& paint)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        paint(painter);
    }
    const QString path = folder.filePath(QString::fromLatin1(name));
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "gui-images: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

QFont wordmarkFont(int pixel_size, qreal spacing)
{
    QFont font(QStringLiteral("Barlow SemiBold"));
    font.setPixelSize(pixel_size);
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

// Light grey along the line from the origin to `end`, fading out over its first and last sixth.
QLinearGradient fadingLine(const QPointF& end)
{
    QLinearGradient fade(QPointF(0, 0), end);
    fade.setColorAt(0.0, QColor(211, 211, 211, 0));
    fade.setColorAt(0.15, QColor(211, 211, 211, 255));
    fade.setColorAt(0.85, QColor(211, 211, 211, 255));
    fade.setColorAt(1.0, QColor(211, 211, 211, 0));
    return fade;
}

// The window icon, drawn on a 256 px grid and scaled to `size`.
void paintIcon(QPainter& p, int size)
{
    p.scale(size / 256.0, size / 256.0);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 56, 56);
    p.setBrush(Qt::white);
    p.drawPath(bolt(QRectF(64, 36, 128, 184)));
}

// The sizes desktops ask an icon theme for.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

int paintIconTheme(const QString& theme)
{
    bool ok = true;
    for (int size : kIconSizes) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(theme).arg(size);
        if (!QDir().mkpath(folder)) {
            std::fprintf(stderr, "gui-images: cannot create %s\n", qPrintable(folder));
            return 1;
        }
        ok &= save(QDir(folder), "flz7xx-gui.png", size, size, [size](QPainter& p) { paintIcon(p, size); });
    }
    return ok ? 0 : 1;
}

void chevron(QPainter& p, const QColor& color, int size)
{
    QPen pen(color, size * 0.11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.drawPolyline(QPolygonF({QPointF(size * 0.28, size * 0.40), QPointF(size * 0.50, size * 0.62),
                              QPointF(size * 0.72, size * 0.40)}));
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--icons") {
        if (argc != 3) {
            std::fprintf(stderr, "usage: gui-images --icons DIR\n");
            return 2;
        }
        return paintIconTheme(QString::fromLocal8Bit(argv[2]));
    }
    const QString target = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("GUI_Images");
    QFontDatabase::addApplicationFont(QStringLiteral("fonts/Barlow-SemiBold.ttf"));
    QDir folder;
    if (!folder.mkpath(target)) {
        std::fprintf(stderr, "gui-images: cannot create %s\n", qPrintable(target));
        return 1;
    }
    folder.setPath(target);

    bool ok = true;
    ok &= save(folder, "Window_Logo.png", 256, 256, [](QPainter& p) { paintIcon(p, 256); });
    ok &= save(folder, "FLZ7XX_logo.png", 520, 100, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawPath(bolt(QRectF(6, 10, 52, 80)));
        p.setFont(wordmarkFont(78, 2));
        p.setPen(kAccent);
        p.drawText(QRectF(72, 0, 448, 100), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("FLZ7XX"));
    });
    ok &= save(folder, "Corvane_Logo.png", 560, 120, [](QPainter& p) {
        // A ring open to the right, then the name.
        QPen ring(kAccent, 12, Qt::SolidLine, Qt::RoundCap);
        p.setPen(ring);
        p.drawArc(QRectF(14, 18, 84, 84), 40 * 16, 280 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawEllipse(QPointF(56, 60), 13, 13);
        p.setFont(wordmarkFont(70, 6));
        p.setPen(kInk);
        p.drawText(QRectF(118, 0, 442, 120), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("CORVANE"));
    });
    // Divider lines fade out towards their ends.
    ok &= save(folder, "divider_horizontal.png", 1600, 4,
               [](QPainter& p) { p.fillRect(QRect(0, 1, 1600, 2), fadingLine(QPointF(1600, 0))); });
    ok &= save(folder, "divider_vertical.png", 4, 1200,
               [](QPainter& p) { p.fillRect(QRect(1, 0, 2, 1200), fadingLine(QPointF(0, 1200))); });
    ok &= save(folder, "ComboBox_DownArrow_Blue.png", 64, 64, [](QPainter& p) { chevron(p, kAccent, 64); });
    ok &= save(folder, "ComboBox_DownArrow_Gray.png", 64, 64, [](QPainter& p) { chevron(p, QColor(150, 150, 150), 64); });
    return ok ? 0 : 1;
}
