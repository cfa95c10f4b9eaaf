// Draws Kavren's brand images: the app logo, the banner, the maker's word mark in two variants, the
// desktop icons of the app logo (icons/kavren-<size>.png) and the Windows icon (tessaly.ico).
// Usage: brand-assets OUTPUT_FOLDER   (the committed images live in assets/brand/)
#include <QBuffer>
#include <QColor>
#include <QDataStream>
#include <QFile>
#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

const QColor kAccent(0xFF, 0x7A, 0x00);
const QColor kInk(0x09, 0x09, 0x0B);
const QColor kDeep(0x18, 0x18, 0x1B);

// A new QImage holds undefined pixels, so it has to be filled before anything is drawn with
// blending. What the drawing leaves uncovered, such as the corners outside the rounded square,
// stays transparent.
QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The mark: a tilted print with a lens ring over its corner, on a dark rounded square of side `size`.
void drawMark(QPainter& p, QRectF box)
{
    // Every measure below is a fraction of the box's width, so the same code serves the 512 pixel
    // logo and the 400 pixel mark on the banner. The height is not looked at: the box has to be
    // square.
    const qreal s = box.width();
    p.save();
    p.translate(box.topLeft());
    QLinearGradient ground(0, 0, s, s);
    ground.setColorAt(0, kDeep);
    ground.setColorAt(1, kInk);
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawRoundedRect(QRectF(0, 0, s, s), s * 0.22, s * 0.22);

    // The print: a white-framed photo turned a little, its picture a warm sunset band.
    p.save();
    // Moves the origin to the middle of the print before turning, so the print tilts about its own
    // centre. Its rectangle is therefore laid out evenly around zero.
    p.translate(s * 0.44, s * 0.46);
    // The y axis points down, so a negative angle turns the print anticlockwise.
    p.rotate(-8);
    const QRectF print(-s * 0.25, -s * 0.29, s * 0.50, s * 0.58);
    p.setBrush(QColor(0xF4, 0xF4, 0xF5));
    p.drawRoundedRect(print, s * 0.025, s * 0.025);
    // The border is 0.04 on three sides and 0.14 at the bottom, as on an instant print, which
    // leaves a picture of 0.42 by 0.40 of the box.
    const QRectF picture = print.adjusted(s * 0.04, s * 0.04, -s * 0.04, -s * 0.14);
    QLinearGradient sky(picture.topLeft(), picture.bottomLeft());
    sky.setColorAt(0, QColor(0x3F, 0x3F, 0x46));
    sky.setColorAt(1, QColor(0x71, 0x71, 0x7A));
    p.setBrush(sky);
    p.drawRect(picture);
    p.setBrush(kAccent.lighter(120));
    p.drawEllipse(QPointF(picture.center().x() + s * 0.06, picture.top() + picture.height() * 0.42), s * 0.06, s * 0.06);
    // Two curves that meet a little right of the middle form the hills. A quadratic curve stays
    // below its control point: the left one, with its control at 55% of the picture's height,
    // crests at about 41%.
    QPainterPath hills;
    hills.moveTo(picture.bottomLeft());
    hills.lineTo(picture.left(), picture.bottom() - picture.height() * 0.25);
    hills.quadTo(picture.center().x() - s * 0.05, picture.bottom() - picture.height() * 0.55, picture.center().x() + s * 0.02,
                 picture.bottom() - picture.height() * 0.28);
    hills.quadTo(picture.right() - s * 0.05, picture.bottom() - picture.height() * 0.45, picture.right(),
                 picture.bottom() - picture.height() * 0.32);
    hills.lineTo(picture.bottomRight());
    hills.closeSubpath();
    p.setBrush(QColor(0x27, 0x27, 0x2A));
    p.drawPath(hills);
    // Drops the tilt and the shifted origin, so the lens below is placed in the coordinates of the
    // whole box again.
    p.restore();

    // The lens: an orange ring with a handle, over the print's lower right corner.
    const QPointF centre(s * 0.62, s * 0.62);
    const qreal radius = s * 0.17;
    QPen ring(kAccent, s * 0.055);
    ring.setCapStyle(Qt::RoundCap);
    p.setPen(ring);
    // The same orange at a low alpha, so the print shows through the glass.
    p.setBrush(QColor(0xFF, 0x7A, 0x00, 40));
    p.drawEllipse(centre, radius, radius);
    // The factor 0.7071 is one over the square root of two and puts a point at this distance on
    // the diagonal. The stroke's outer edge lies at 0.17 + 0.0275 = 0.1975 and the handle starts
    // at 0.20, so its round cap reaches back into the ring and leaves no gap. The far end lies
    // near 0.87 in both directions, still inside the box.
    const qreal handleStart = radius + s * 0.03;
    p.drawLine(centre + QPointF(handleStart, handleStart) * 0.7071, centre + QPointF(s * 0.30, s * 0.30) * 0.7071 + QPointF(s * 0.04, s * 0.04));
    p.restore();
}

// Drawn at the largest size that any icon needs, so the icons are only ever scaled down or kept as
// they are.
QImage appLogo()
{
    QImage image = blank(512, 512);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawMark(p, QRectF(0, 0, 512, 512));
    return image;
}

// The size is set in pixels and not in points, so the text does not change with the screen's
// resolution. Where DejaVu Sans is not installed, Qt puts another font in its place and the images
// come out different.
QFont brandFont(qreal pixelSize, int weight)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(QFont::Weight(weight));
    return font;
}

// The maker's word mark: an orbit ring with a dot, then "ORBISK" in the given ink.
QImage makerLogo(const QColor& ink)
{
    const int height = 96;
    const QFont font = brandFont(70, QFont::Bold);
    const QString word = QStringLiteral("ORBISK");
    // The text is measured before the image exists because the image's width follows from it: 96
    // for the ring's square, 16 as a gap, the text and 4 to spare.
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(word);
    QImage image = blank(int(height + 16 + textWidth + 4), height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(height / 2.0, height / 2.0);
    p.setPen(QPen(ink, 11));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, 36, 36);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    // The offset of 25 each way is about 35.4 from the centre, close to the ring's radius of 36,
    // so the dot sits on the ring at its upper right.
    p.drawEllipse(centre + QPointF(25, -25), 13, 13);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(QRectF(height + 16, 0, textWidth + 4, height), Qt::AlignLeft | Qt::AlignVCenter, word);
    return image;
}

QImage banner()
{
    // Not cleared first, since the opaque gradient below covers every pixel.
    QImage image(1730, 909, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 1730, 909);
    ground.setColorAt(0, kInk);
    ground.setColorAt(1, kDeep);
    p.fillRect(image.rect(), ground);
    // Beyond its radius a gradient goes on with its last colour. That one is fully transparent
    // here, so filling the whole image changes only the area around the glow.
    QRadialGradient glow(QPointF(1400, 180), 700);
    glow.setColorAt(0, QColor(0xFF, 0x7A, 0x00, 70));
    glow.setColorAt(1, QColor(0xFF, 0x7A, 0x00, 0));
    p.fillRect(image.rect(), glow);

    drawMark(p, QRectF(150, 254, 400, 400));
    p.setPen(Qt::white);
    p.setFont(brandFont(150, QFont::Bold));
    p.drawText(QRectF(640, 250, 1000, 200), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Kavren"));
    p.setPen(QColor(0xA1, 0xA1, 0xAA));
    p.setFont(brandFont(46, QFont::Normal));
    p.drawText(QRectF(646, 460, 1000, 80), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Find the original of every print."));
    p.setPen(kAccent);
    p.setFont(brandFont(34, QFont::DemiBold));
    p.drawText(QRectF(646, 560, 1000, 60), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Offline photo search for studios"));
    return image;
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named, because a buffer has no file suffix to tell it from.
    image.save(&buffer, "PNG");
    return bytes;
}

// An ICO file whose images are stored as PNG, the form Windows reads for every size.
QByteArray icoFile(const QImage& logo, const QList<int>& sizes)
{
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    // ICO fields are little-endian, while QDataStream writes big-endian unless told otherwise.
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint16(0) << quint16(1) << quint16(sizes.size());
    QByteArray images;
    // Offsets count from the start of the file: a header of 6 bytes, then 16 for each entry. With
    // six sizes the first image begins at 6 + 96 = 102, and each later one where its predecessor
    // ends.
    quint32 offset = 6 + 16 * quint32(sizes.size());
    for (const int size : sizes) {
        const QByteArray png = pngBytes(logo.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        // Width and height have one byte each, so 256 does not fit and is written as 0, which the
        // format defines as 256.
        out << quint8(size >= 256 ? 0 : size) << quint8(size >= 256 ? 0 : size) << quint8(0) << quint8(0)
            << quint16(1) << quint16(32) << quint32(png.size()) << offset;
        offset += quint32(png.size());
        images += png;
    }
    return header + images;
}

// A short write counts as a failure too. Written paths go to standard output and errors to
// standard error.
bool saveBytes(const QByteArray& bytes, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "brand-assets: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// The app logo at the desktop's icon sizes, for the hicolor theme.
bool saveDesktopIcons(const QImage& logo, const QDir& folder)
{
    if (!QDir().mkpath(folder.filePath(QStringLiteral("icons"))))
        return false;
    for (const int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        // Each size is scaled from the full logo and not from the previous icon, so the blur of
        // scaling does not add up.
        const QImage icon = logo.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!saveBytes(pngBytes(icon), folder.filePath(QStringLiteral("icons/kavren-%1.png").arg(size))))
            return false;
    }
    return true;
}

bool save(const QImage& image, const QDir& folder, const char* name)
{
    return saveBytes(pngBytes(image), folder.filePath(QString::fromLatin1(name)));
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the application object, which loads the platform plugin in its
    // constructor. Offscreen lets the tool run without a display, and a platform the caller has
    // set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked after the application is built, because Qt takes its own options, such as -platform,
    // out of argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: brand-assets OUTPUT_FOLDER\n");
        return 1;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "brand-assets: cannot create %s\n", argv[1]);
        return 1;
    }
    const QImage logo = appLogo();
    // The chain stops at the first failure: the files after it are not written, and those before
    // it stay in the folder.
    const bool saved = save(logo, folder, "applogo.png") && save(banner(), folder, "advertisebanner.png") &&
                       save(makerLogo(Qt::white), folder, "orbisk_logo_dark.png") &&
                       save(makerLogo(kInk), folder, "orbisk_logo_light.png") && saveDesktopIcons(logo, folder) &&
                       saveBytes(icoFile(logo, {256, 128, 64, 48, 32, 16}), folder.filePath(QStringLiteral("tessaly.ico")));
    return saved ? 0 : 1;
}
