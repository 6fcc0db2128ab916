/*
 * Decodes skin picture files into page images and shares the small ones within a window family. A
 * load looks in the map under the lock, decodes with the lock released, then stores the result;
 * the scaled load runs through the plain one, so double-size files are cached under their own
 * names.
 */
#include "skin/picture_cache.h"

#include "skin/image_file.h"
#include "skin/skin_pixels.h"

#include <QMutexLocker>
#include <QWidget>

namespace varkel {

QImage DecodePagePicture(const std::filesystem::path& file) {
    PageImageSink sink;
    return ReadSkinPictureRows(file, {}, sink) ? std::move(sink.image) : QImage();
}

PictureCache::PictureCache(QObject* parent) : QObject(parent) { setObjectName(QStringLiteral("PictureCache")); }

PictureCache* PictureCache::Of(QWidget* widget) {
    if (!widget) return nullptr;
    QWidget* top = widget;
    while (top->parentWidget()) top = top->parentWidget();
    if (auto* cache = top->findChild<PictureCache*>(QString(), Qt::FindDirectChildrenOnly)) return cache;
    return new PictureCache(top);
}

QImage PictureCache::load(const std::filesystem::path& file) {
    const std::string key = file.string();
    {
        QMutexLocker lock(&mutex_);
        if (const auto it = kept_.find(key); it != kept_.end()) return it->second;
    }
    QImage picture = DecodePagePicture(file);
    // A null image is not kept, so a missing file is tried again at each load.
    if (!picture.isNull() && picture.sizeInBytes() <= kKeptBytes) {
        QMutexLocker lock(&mutex_);
        // Two threads may decode the same file at once; emplace keeps the first entry.
        kept_.emplace(key, picture);
    }
    return picture;
}

QImage PictureCache::load(const std::filesystem::path& file, int scale) {
    if (scale == 1) return load(file);
    QImage sharp = load(DoubleSizePath(file));
    if (!sharp.isNull()) return sharp;
    // Each pixel doubled, not blended: thumbs keep their key colour exact.
    const QImage plain = load(file);
    return plain.isNull() ? plain : plain.scaled(plain.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

}  // namespace varkel
