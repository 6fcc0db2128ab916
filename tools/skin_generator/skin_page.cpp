/*
 * Turns a list of placed controls into the files of one skin page: a picture per state, a mask and
 * a text description. Controls gather through add(), and their order decides both what is painted
 * on top and the numbers in the description. write() saves the pictures, the mask and the
 * description, then has writeDoubleSize() repeat the images at scale 2, stopping at the first
 * failure with a message in error and earlier files left in place. The folder must already exist.
 */
#include "skin_page.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include "style.h"

namespace varkel::skinart {

SkinPage::SkinPage(std::string description, std::string imageStem, QSize size)
    : description_(std::move(description)), stem_(std::move(imageStem)), size_(size) {}

// The reference lets the caller set further fields, such as textRect or drawInPage. Use it before
// the next add(), since push_back may move the elements. Names are not checked for duplicates.
Control& SkinPage::add(std::string name, QRect rect, Look look, Glyph glyph) {
    Control c;
    c.name = std::move(name);
    c.rect = rect;
    c.look = look;
    c.glyph = glyph;
    controls_.push_back(std::move(c));
    return controls_.back();
}

// Background and controls draw in page units at any scale; the painter does the enlarging, so a
// 440 by 240 page gives 880 by 480 at scale 2. The fill colour remains wherever the background
// leaves pixels unpainted, as outside rounded corners.
QImage SkinPage::render(State state, int scale) const {
    QImage image(size_ * scale, QImage::Format_RGB32);
    image.fill(colour::kOuter);
    QPainter p(&image);
    p.scale(scale, scale);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    if (background) background(p);
    for (const Control& c : controls_)
        if (c.drawInPage) DrawControl(p, c, state);
    return image;
}

QImage SkinPage::renderMask(int scale) const {
    QImage mask(size_ * scale, QImage::Format_RGB32);
    mask.fill(colour::kMaskTransparent);
    QPainter p(&mask);
    p.scale(scale, scale);
    // Window shapes are pixel runs: keep the corners free of half tones.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    const QColor body = maskStyle == MaskStyle::Keyboard ? colour::kMaskOpaque : colour::kMaskTint;
    p.setBrush(body);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, size_.width(), size_.height()), cornerRadius, cornerRadius);
    p.drawPath(shape);
    if (maskStyle == MaskStyle::Keyboard) {
        p.setBrush(colour::kMaskTint);
        for (const Control& c : controls_) {
            // Keys are cut out whatever their drawInPage says. A 34 by 34 key would leave a face
            // of 26 by 25.
            if (c.look != Look::Key) continue;
            // The key's top face, where its light shows.
            p.drawRoundedRect(QRectF(c.rect).adjusted(4, 3, -4, -6), 3, 3);
        }
    }
    return mask;
}

QString SkinPage::imageName(const char* suffix, const char* extension) const {
    return QString::fromStdString(stem_) + QLatin1Char('_') + QLatin1String(suffix) + QLatin1Char('.') +
           QLatin1String(extension);
}

bool SaveSkinImage(const QImage& image, const QString& path) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    // The extension picks the format: a lower-case .jpg gives a JPEG, any other name a BMP.
    if (path.endsWith(QLatin1String(".jpg"))) return rgb.save(path, "JPG", 93);
    return rgb.save(path, "BMP");
}

QString DoubleSizeName(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name + QLatin1String("@2x") : name.left(dot) + QLatin1String("@2x") + name.mid(dot);
}

bool SaveMaskImage(const QImage& mask, const QString& path) {
    // Masks hold three colours: an 8-bit palette BMP keeps them small. The
    // window shape reads only 8, 16, 24 and 32 bits per pixel, so the
    // palette is filled up to 256 entries (Qt writes fewer bits for short ones).
    QList<QRgb> palette = {colour::kMaskTransparent.rgb(), colour::kMaskOpaque.rgb(), colour::kMaskTint.rgb()};
    while (palette.size() < 256) palette.append(colour::kMaskTint.rgb());
    // ThresholdDither maps each pixel to its nearest palette colour; a diffusing dither could
    // scatter stray pixels along the shape.
    return mask.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither).save(path, "BMP");
}

bool SkinPage::writeDoubleSize(const QDir& folder, QString& error) const {
    const struct {
        const char* suffix;
        State state;
    } looks[] = {{"normal", State::Normal}, {"over", State::Over}, {"down", State::Down}, {"disable", State::Disable}};
    for (const auto& look : looks) {
        const QString name = DoubleSizeName(imageName(look.suffix, "jpg"));
        if (!SaveSkinImage(render(look.state, 2), folder.filePath(name))) {
            error = QStringLiteral("cannot write ") + folder.filePath(name);
            return false;
        }
    }
    // A window's shape is taken from the plain mask; only the key faces,
    // which the key colours tint, need their outline at twice the
    // resolution.
    if (maskStyle != MaskStyle::Keyboard) return true;
    const QString maskName = DoubleSizeName(imageName("mask", "bmp"));
    if (!SaveMaskImage(renderMask(2), folder.filePath(maskName))) {
        error = QStringLiteral("cannot write ") + folder.filePath(maskName);
        return false;
    }
    return true;
}

bool SkinPage::write(const QDir& folder, QString& error) const {
    struct Look {
        const char* key;
        State state;
    };
    const Look looks[] = {{"Normal", State::Normal},
                          {"Over", State::Over},
                          {"Down", State::Down},
                          {"Disable", State::Disable}};
    QString screen;
    for (const auto& look : looks) {
        // The key in lower case is also the file suffix, giving lines such as
        // Normal=message_normal.jpg.
        QString name = imageName(QString::fromLatin1(look.key).toLower().toLatin1().constData(), "jpg");
        if (!SaveSkinImage(render(look.state), folder.filePath(name))) {
            error = QStringLiteral("cannot write ") + folder.filePath(name);
            return false;
        }
        screen += QString::fromLatin1(look.key) + QLatin1Char('=') + name + QLatin1String("\r\n");
    }
    const QString maskName = imageName("mask", "bmp");
    if (!SaveMaskImage(renderMask(), folder.filePath(maskName))) {
        error = QStringLiteral("cannot write ") + folder.filePath(maskName);
        return false;
    }
    screen += QLatin1String("Mask=") + maskName + QLatin1String("\r\n");

    QString text = QLatin1String("[SCREEN]\r\n") + screen + QLatin1String("\r\n[BUTTONPOS]\r\n");
    int line = 1;
    for (const Control& c : controls_) {
        const QRect& r = c.rect;
        // A line reads 1=Exit,432,9,36,32, with four more numbers if there is a text rectangle.
        // Names are not escaped, so they must not contain a comma.
        text += QString::number(line++) + QLatin1Char('=') + QString::fromStdString(c.name) +
                QStringLiteral(",%1,%2,%3,%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        if (!c.textRect.isNull()) {
            const QRect& t = c.textRect;
            text += QStringLiteral(",%1,%2,%3,%4").arg(t.x()).arg(t.y()).arg(t.width()).arg(t.height());
        }
        text += QLatin1String("\r\n");
    }
    QFile file(folder.filePath(QString::fromStdString(description_)));
    // Without the Text flag the CRLF endings are written unchanged on every platform. Coming after
    // the images, this step is not reached if one of them fails, and an older description then
    // stays as it was.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0) {
        error = QStringLiteral("cannot write ") + file.fileName();
        return false;
    }
    return writeDoubleSize(folder, error);
}

}  // namespace varkel::skinart
