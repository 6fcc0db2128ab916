// Images the program loads by file name: slider thumbs, the two sets of
// colour-cell pictures of the backlight page, the record button pictures of
// the macro window, and the tray icons.
#pragma once

#include <QDir>
#include <QString>

namespace varkel::skinart {

bool WriteThumbs(const QDir& skinFolder, QString& error);
bool WriteColourAreaImages(const QDir& skinFolder, QString& error);
bool WriteRecordButtonImages(const QDir& skinFolder, QString& error);
bool WriteTrayIcons(const QDir& programFolder, QString& error);

}  // namespace varkel::skinart
