// Beeper levels made into 16-bit samples and pushed to a QAudioSink; without Qt Multimedia, nothing.
#include "beepersound.h"

#ifdef KOVRASK_HAVE_SOUND

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>

namespace {

constexpr int kSampleRate = 44100;
constexpr double kTStatesPerSecond = 3500000.0;
constexpr int16_t kAmplitude = 6000;
// About 100 ms of sound may wait in the device; more is dropped so that the sound stays
// with the picture when the machine runs ahead.
constexpr qsizetype kMaxQueuedBytes = kSampleRate / 10 * 2;

class QtBeeperSound : public BeeperSound {
public:
    explicit QtBeeperSound(const QAudioDevice& device)
    {
        QAudioFormat format;
        format.setSampleRate(kSampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        sink_ = std::make_unique<QAudioSink>(device, format);
        sink_->setBufferSize(kMaxQueuedBytes * 2);
        output_ = sink_->start();
    }
    ~QtBeeperSound() override { stop(); }

    void play(const std::vector<spectrum::BeeperEdge>& edges, uint64_t from, uint64_t to, bool level) override
    {
        if (!output_ || to <= from)
            return;
        const double tPerSample = kTStatesPerSecond / kSampleRate;
        samples_.clear();
        size_t next = 0;
        // Sample times run on across spans: carry_ is how far into this span the first one lies.
        double t = static_cast<double>(from) + carry_;
        for (; t < static_cast<double>(to); t += tPerSample) {
            while (next < edges.size() && static_cast<double>(edges[next].tState) <= t)
                level = edges[next++].high;
            samples_.push_back(level ? kAmplitude : static_cast<int16_t>(-kAmplitude));
        }
        carry_ = t - static_cast<double>(to);
        const qsizetype bytes = static_cast<qsizetype>(samples_.size() * sizeof(int16_t));
        if (sink_->bytesFree() >= bytes && sink_->bufferSize() - sink_->bytesFree() < kMaxQueuedBytes)
            output_->write(reinterpret_cast<const char*>(samples_.data()), bytes);
    }

    void stop() override
    {
        if (sink_)
            sink_->stop();
        output_ = nullptr;
    }

private:
    std::unique_ptr<QAudioSink> sink_;
    QIODevice* output_ = nullptr;
    std::vector<int16_t> samples_;
    double carry_ = 0;
};

}  // namespace

std::unique_ptr<BeeperSound> BeeperSound::create()
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return nullptr;
    return std::make_unique<QtBeeperSound>(device);
}

#else

std::unique_ptr<BeeperSound> BeeperSound::create() { return nullptr; }

#endif
