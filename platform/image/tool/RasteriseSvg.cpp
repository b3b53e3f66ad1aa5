// Build-time tool: draws an SVG file into a square PNG of the given size.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>

// Exit code 2 marks wrong usage, 1 a failed conversion and 0 a written file.
int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <in.svg> <out.png> <size>\n", argv[0]);
        return 2;
    }
    // Must come before the QGuiApplication, whose constructor picks the platform plugin, so that
    // no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int size = std::atoi(argv[3]);
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    // atoi gives 0 for text that is no number, which ends here too.
    if (!renderer.isValid() || size <= 0) {
        std::fprintf(stderr, "%s: not a drawable SVG\n", argv[1]);
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so whatever the drawing leaves uncovered must be
    // cleared first.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    if (!image.save(QString::fromLocal8Bit(argv[2]), "png")) {
        std::fprintf(stderr, "%s: can not write\n", argv[2]);
        return 1;
    }
    return 0;
}
