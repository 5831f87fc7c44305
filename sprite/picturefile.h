// Reading a picture file for the sprite window and kovrask-sprite: any image Qt reads, or a
// Spectrum screen (.scr) in its colours; refusing what would not fit in memory.
#pragma once

#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QString>

#include "filefault.h"

// The most pixels a picture may have: 40 million (a 2,000 × 2,000 photo has 4). Each is held
// several times over while it is converted.
inline constexpr qint64 maxPicturePixels = 40'000'000;

// The reader's allocation limit, in MB: room for the largest picture allowed at 16 bytes a
// pixel (four 32-bit float channels), the widest format a Qt reader gives.
inline constexpr int pictureAllocationLimitMb = int((maxPicturePixels * 16 + (1 << 20) - 1) >> 20);

enum class PictureProblem {
    None,
    Missing,         // nothing at the path
    Empty,           // a file of no bytes, which Qt would call a format it does not know
    Unreadable,      // the file cannot be opened or is a folder (fileFault), or is not a
                     // picture Qt knows (readerError); see reason
    TooLarge,        // size is more than maxPicturePixels
    TooMuchMemory,   // the reader would not allocate it: more MB than the allocation limit
    NoPixels,        // a picture of width or height 0
    WrongScreenSize, // a .scr file that does not hold 6,912 bytes; fileSize says what it holds
};

struct PictureFile {
    QImage image;
    PictureProblem problem = PictureProblem::None;
    QString reason;       // the system's or the reader's own words, for Unreadable: English,
                          // for kovrask-sprite
    FileFault fileFault;  // why the file cannot be opened
    QImageReader::ImageReaderError readerError = QImageReader::UnknownError;
    QSize size;           // the picture's size as its header gives it
    qint64 fileSize = 0;  // for WrongScreenSize
    bool screen = false;  // read as a Spectrum screen
};

// A name ending in ".scr" (any case) is read as a Spectrum screen, anything else by Qt.
// allocationLimitMb is QImageReader's, set for the read.
PictureFile readPicture(const QString& path, int allocationLimitMb = pictureAllocationLimitMb);
