// Writes the small user font of the emulated cash register: characters 20h
// to FFh of code page 1251, 8 by 16 dots, drawn in a fixed-pitch face.
//
//   zfontgen <output file>

#include "CodePages.h"
#include "EmuFonts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <cstdio>

int main(int argc, char *argv[])
{
    // No display is needed to draw into a picture.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: zfontgen <output file>\n");
        return 2;
    }
    TEmuFontFile font;
    font.charWidth = 8;
    font.charHeight = 16;
    font.firstChar = 0x20;
    font.charCount = 0x100 - 0x20;
    QFont face(QStringLiteral("DejaVu Sans Mono"));
    face.setStyleHint(QFont::Monospace);
    face.setPixelSize(13);
    for (int code = font.firstChar; code < 0x100; ++code) {
        QImage glyph(font.charWidth, font.charHeight, QImage::Format_Mono);
        glyph.fill(0);
        QPainter painter(&glyph);
        painter.setFont(face);
        painter.setPen(Qt::color1);
        painter.drawText(QRect(0, 0, font.charWidth, font.charHeight), Qt::AlignCenter,
                         Cp1251ToString(QByteArray(1, char(code))));
        painter.end();
        for (int y = 0; y < font.charHeight; ++y) {
            quint8 row = 0;
            for (int x = 0; x < font.charWidth; ++x)
                if (glyph.pixelIndex(x, y))
                    row |= quint8(0x80 >> x);
            font.glyphs.append(char(row));
        }
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(QFileInfo(path).path());
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(emu::EncodeFontFile(font)) < 0 || !out.commit()) {
        std::fprintf(stderr, "zfontgen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
