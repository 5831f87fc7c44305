// A 2,000 × 2,000 photo converted as the sprite window and kovrask-sprite convert it: into a
// sprite of 8 × 8 cells and into a Spectrum screen, by each dithering choice.
#include <benchmark/benchmark.h>

#include "spritebits.h"
#include "zxscreen.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>

#include <cmath>

namespace {

// Something like a photo: soft colour gradients, a few shapes with soft edges, and grain.
const QImage& photo()
{
    static const QImage image = [] {
        QImage picture(2000, 2000, QImage::Format_RGB32);
        QRandomGenerator random(42);
        for (int y = 0; y < picture.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x) {
                const double u = x / 2000.0;
                const double v = y / 2000.0;
                const int grain = int(random.bounded(31)) - 15;
                const auto channel = [grain](double level) {
                    return std::clamp(int(level * 255) + grain, 0, 255);
                };
                line[x] = qRgb(channel(0.5 + 0.5 * std::sin(6 * u + 2 * v)),
                               channel(0.5 + 0.4 * std::cos(5 * v - 3 * u)), channel(0.3 + 0.6 * u * v));
            }
        }
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(250, 240, 220));
        painter.drawEllipse(QPointF(700, 800), 420, 520);
        painter.setBrush(QColor(30, 40, 60));
        painter.drawRect(1200, 300, 500, 1300);
        return picture;
    }();
    return image;
}

const QColor windowGrey(239, 239, 239);

void SpriteFromPhoto(benchmark::State& state)
{
    const QImage& picture = photo();
    ConversionChoices choices;
    choices.dithering = Dithering(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(convertSprite(picture, 8, 8, choices, windowGrey));
}

void ScreenFromPhoto(benchmark::State& state)
{
    const QImage& picture = photo();
    const auto dithering = Dithering(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(convertScreen(picture, 128, dithering, windowGrey));
}

// What opening the photo costs before any conversion: decoding it from JPEG.
void ReadPhotoJpeg(benchmark::State& state)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    photo().save(&buffer, "JPEG", 90);
    for (auto _ : state) {
        QBuffer in(&jpeg);
        in.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(QImageReader(&in).read());
    }
}

} // namespace

// Qt's smooth scaling spreads over threads: count them all, and the time on the clock.
BENCHMARK(SpriteFromPhoto)->ArgName("dithering")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(ScreenFromPhoto)->ArgName("dithering")->DenseRange(0, 2)->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(ReadPhotoJpeg)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

int main(int argc, char** argv)
{
    // Image plugins (JPEG) are found through the application; no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
