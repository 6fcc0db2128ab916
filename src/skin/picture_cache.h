// The decoded pictures of one window and the dialogs it owns, by file name.
// Small pictures (slider thumbs, the button pictures that code pastes over
// controls) are decoded once and shared by every page that uses them; a
// page's big state pictures are not held here, since a page keeps only
// their parts inside its controls (see StatePicture).
#pragma once

#include <QImage>
#include <QMutex>
#include <QObject>

#include <filesystem>
#include <map>
#include <string>

class QWidget;

namespace varkel {

class PictureCache : public QObject {
    Q_OBJECT
public:
    // Decoded pictures up to this size stay in the cache.
    static constexpr qsizetype kKeptBytes = 256 * 1024;

    explicit PictureCache(QObject* parent = nullptr);

    // The cache of the window family `widget` belongs to: it hangs off the
    // topmost parent widget and lives as long as that. Null for no widget.
    static PictureCache* Of(QWidget* widget);

    // The picture in the page format (24-bit RGB), or a null image when the
    // file gives none. Safe to call from any thread.
    QImage load(const std::filesystem::path& file);
    // The same at `scale` pixels to a page unit: at 2, the file's picture
    // for twice the resolution, or its own picture doubled where the skin
    // gives none.
    QImage load(const std::filesystem::path& file, int scale);

private:
    QMutex mutex_;
    std::map<std::string, QImage> kept_;
};

// Reads a skin picture into the page format without any cache.
QImage DecodePagePicture(const std::filesystem::path& file);

}  // namespace varkel
